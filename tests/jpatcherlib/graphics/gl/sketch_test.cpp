// The sketch object: its sizes and supersampling, rebuilding to opaque
// white, the GL command messages' tables and defaults read back from the
// context's own state, drawing by messages, context switching and the GL
// error report.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "console_capture.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/memory/sysmem.h"
#include "sketch_fixture.h"

namespace {

// The array is zero-filled because glGetIntegerv writes only as many values as the query has: one
// for GL_MATRIX_MODE, four for GL_VIEWPORT. Unused elements then read 0. A query with more than
// four values must not be passed, since it would write past the end.
std::array<GLint, 4> integers(GLenum what)
{
    std::array<GLint, 4> v{};
    glGetIntegerv(what, v.data());
    return v;
}

// OpenGL hands the matrix out column by column, so row r of column c is m[4 * c + r]. m[5] is
// therefore the y factor on the diagonal, and m[11] the bottom row of the third column.
std::array<GLfloat, 16> matrix(GLenum which)
{
    std::array<GLfloat, 16> m{};
    glGetFloatv(which, m.data());
    return m;
}

// The bounds are the native image's own size and not the sketch's width and height, so a
// supersampled image, twice as large each way, is checked to its last pixel.
bool all_opaque_white(const Sketch &s)
{
    t_sketch_native_image *image = s.image();
    for (long y = 0; y < sketch_native_image_getheight(image); y++)
        for (long x = 0; x < sketch_native_image_getwidth(image); x++)
            if (s.rgba(x, y) != k_white)
                return false;
    return true;
}

// All drawing goes through messages, so the caller need not make the sketch current first. The
// context switching test depends on that: it calls this while another sketch's context is current.
void draw_red_triangle(const Sketch &s)
{
    s.send("glcolor", {L(1), L(0), L(0)});
    s.send("glbegin", {S("triangles")});
    s.send("glvertex", {F(-0.5f), F(-0.5f), L(0)});
    s.send("glvertex", {F(0.5f), F(-0.5f), L(0)});
    s.send("glvertex", {L(0), F(0.5f), L(0)});
    s.send("glend");
}

} // namespace

// Creation pulls 4 up to 8 and 5000 down to 2048, while the size message stores the 4 it is given.
// The first sketch has a block of its own, so it is gone before the second is made.
TEST(Sketch, SizesAreClampedAtCreationNotByTheAttribute)
{
    {
        Sketch s({L(4), L(5000)});
        ASSERT_NE(nullptr, s.get());
        EXPECT_EQ(8, s->width);
        EXPECT_EQ(2048, s->height);
        // One number sets both sides.
        ASSERT_EQ(0, s.send("size", {L(4)}));
        EXPECT_EQ(4, s->width);
        EXPECT_EQ(4, s->height);
        EXPECT_EQ(8, sketch_native_image_getwidth(s.image())) << "twice the size, supersampled";
    }
    // Without arguments the image is 64 pixels a side with supersampling and 32 once it is vetoed,
    // so the default logical size is 32.
    Sketch s;
    EXPECT_EQ(64, sketch_native_image_getwidth(s.image()));
    EXPECT_EQ(64, sketch_native_image_getheight(s.image()));
    // The message goes straight to the method instead of as atoms, so the 1 is passed
    // pointer-wide. The image must be rebuilt by this call alone, as nothing else is sent before
    // its size is read.
    object_method(s.get(), gensym("nofsaa"), (void *)1);
    EXPECT_EQ(32, sketch_native_image_getwidth(s.image()));
    long ac = 0;
    t_atom *av = nullptr;
    // A zero count and a null pointer ask the getter to allocate the atoms, which makes them this
    // function's to free at the end.
    ASSERT_EQ(0, object_attr_getvalueof((t_object *)s.get(), gensym("fsaa"), &ac, &av));
    EXPECT_EQ(0, atom_getlong(av)) << "the veto wins although the field holds 1";
    EXPECT_EQ(1, s->fsaa);
    sysmem_freeptr(av);
}

// The steps run in order on one sketch, so each starts from what the earlier ones left. The size
// stays 10 x 14 from the first step on, and the fsaa step turns supersampling off, which is why
// the last width is 10 and not 20.
TEST(Sketch, EveryRebuildAndStandardViewLeavesTheImageOpaqueWhite)
{
    Sketch s({L(16), L(12)});
    EXPECT_TRUE(all_opaque_white(s));
    struct Step {
        const char *message;
        std::vector<t_atom> args;
    };
    const Step steps[] = {{"size", {L(10), L(14)}}, {"depthbuffer", {L(0)}}, {"quality", {L(1)}},
                          {"defaultmode", {L(1)}},  {"fsaa", {L(0)}},       {"default3d", {}},
                          {"ortho3d", {}},          {"default2d", {}}};
    for (const Step &step : steps) {
        // Green with alpha 0 differs from opaque white in red, blue and alpha, so a step that
        // leaves even one old pixel behind is noticed. The assertion after the clear proves that
        // the green really landed; without it a clear that did nothing would let every step pass.
        s.send("glclearcolor", {L(0), L(1), L(0), L(0)});
        s.send("glclear");
        ASSERT_NE(k_white, s.rgba(0, 0));
        s.send(step.message, step.args);
        EXPECT_TRUE(all_opaque_white(s)) << "after " << step.message;
    }
    EXPECT_EQ(10, sketch_native_image_getwidth(s.image()));
}

TEST(Sketch, ARedTriangleByMessagesReadsRedInsideAndWhiteAtTheCorners)
{
    Sketch s;
    // Reading the error also clears it, so an error found later belongs to the messages sent after
    // this point. No reading is made between glbegin and glend, where OpenGL does not allow
    // glGetError.
    ASSERT_EQ(GL_NO_ERROR, glGetError());
    s.send("glcolor", {L(1), L(0), L(0)});
    EXPECT_EQ(GL_NO_ERROR, glGetError());
    s.send("glbegin", {S("triangles")});
    for (auto v : {std::vector<t_atom>{F(-0.5f), F(-0.5f), L(0)}, {F(0.5f), F(-0.5f), L(0)}, {L(0), F(0.5f), L(0)}}) {
        s.send("glvertex", v);
    }
    s.send("glend");
    EXPECT_EQ(GL_NO_ERROR, glGetError());
    // The centroid (0, -1/6) of the 64 x 64 image of the square -1..1.
    EXPECT_EQ(k_red, s.rgba(32, 37));
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}})
        EXPECT_EQ(k_white, s.rgba(x, y)) << x << "," << y;
    // The third vertex was (0, 0.5), so both coordinates tell it from the two before it, which had
    // y -0.5.
    EXPECT_FLOAT_EQ(0.0f, s->pen[0]) << "the last vertex is the pen";
    EXPECT_FLOAT_EQ(0.5f, s->pen[1]);
}

// OpenGL raises GL_INVALID_OPERATION for a glBegin inside another and for a glEnd with nothing
// open. Both message orders are sent here, and the error state must stay empty after each.
TEST(Sketch, ASecondGlbeginClosesTheFirstAndGlendAloneStillFinishes)
{
    Sketch s;
    s.send("glbegin", {S("lines")});
    s.send("glvertex", {L(0), L(0)});
    s.send("glvertex", {L(1), L(0)});
    s.send("glbegin", {S("tri_strip")});
    // The field is a flag and not a depth: it stays 1 after the second glbegin, so a single glend
    // brings it back to 0.
    EXPECT_EQ(1, s->inbegin);
    s.send("glend");
    EXPECT_EQ(0, s->inbegin);
    EXPECT_EQ(GL_NO_ERROR, glGetError()) << "no glBegin inside a glBegin";
    // Nothing is open any more, so this message must not reach glEnd.
    s.send("glend");
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}

// Each case sends one message and reads one value back from the context, so the word and number
// tables are checked by their effect. All cases share a sketch, and a later case sees the state
// the earlier ones left.
TEST(Sketch, TablesAndDefaultsOfTheGlCommandsReadBackFromTheContext)
{
    Sketch s;
    struct Case {
        const char *message;
        std::vector<t_atom> args;
        GLenum query;
        std::array<GLint, 2> expected;
    };
    // Arguments may be words or numbers, and missing or unknown ones fall back: glblendfunc with
    // only "one" keeps GL_ONE_MINUS_SRC_ALPHA as destination, glmatrixmode 7 gives the modelview,
    // and gllogicop "nothing" gives GL_COPY. The stipple pattern keeps its low 16 bits, so 0x1f0f0
    // reads back as 0xf0f0. A second expected value is given only for GL_POLYGON_MODE, which
    // answers for front and back.
    const Case cases[] = {
        {"glblendfunc", {}, GL_BLEND_SRC, {GL_SRC_ALPHA, 0}},
        {"glblendfunc", {}, GL_BLEND_DST, {GL_ONE_MINUS_SRC_ALPHA, 0}},
        {"glblendfunc", {S("one")}, GL_BLEND_SRC, {GL_ONE, 0}},
        {"glblendfunc", {S("one")}, GL_BLEND_DST, {GL_ONE_MINUS_SRC_ALPHA, 0}},
        {"glblendfunc", {L(1), L(0)}, GL_BLEND_DST, {GL_ZERO, 0}},
        {"glblendfunc", {L(1), L(0)}, GL_BLEND_SRC, {GL_ONE, 0}},
        {"glcullface", {L(1)}, GL_CULL_FACE_MODE, {GL_BACK, 0}},
        {"glcullface", {L(2)}, GL_CULL_FACE_MODE, {GL_FRONT, 0}},
        {"glmatrixmode", {S("projection")}, GL_MATRIX_MODE, {GL_PROJECTION, 0}},
        {"glmatrixmode", {L(7)}, GL_MATRIX_MODE, {GL_MODELVIEW, 0}},
        {"glshademodel", {L(0)}, GL_SHADE_MODEL, {GL_FLAT, 0}},
        {"glshademodel", {S("smooth")}, GL_SHADE_MODEL, {GL_SMOOTH, 0}},
        {"glpolygonmode", {S("front")}, GL_POLYGON_MODE, {GL_FILL, GL_FILL}},
        {"glpolygonmode", {L(0), L(1)}, GL_POLYGON_MODE, {GL_LINE, GL_LINE}},
        {"gllogicop", {S("nothing")}, GL_LOGIC_OP_MODE, {GL_COPY, 0}},
        {"gllogicop", {S("xor")}, GL_LOGIC_OP_MODE, {GL_XOR, 0}},
        {"glhint", {S("fog"), S("nicest")}, GL_FOG_HINT, {GL_NICEST, 0}},
        {"glfog", {S("exp"), F(0.5f)}, GL_FOG_MODE, {GL_EXP, 0}},
        {"glfog", {}, GL_FOG_MODE, {GL_LINEAR, 0}},
        {"gllinestipple", {}, GL_LINE_STIPPLE_PATTERN, {240, 0}},
        {"gllinestipple", {L(3), L(0x1f0f0)}, GL_LINE_STIPPLE_PATTERN, {0xf0f0, 0}},
        {"gllinestipple", {L(3)}, GL_LINE_STIPPLE_REPEAT, {3, 0}},
    };
    for (const Case &c : cases) {
        s.send(c.message, c.args);
        std::array<GLint, 4> got = integers(c.query);
        EXPECT_EQ(c.expected[0], got[0]) << c.message << " " << c.args.size();
        // A 0 here means that there is no second value to compare. The first value is compared
        // without such a condition, because GL_ZERO is itself 0 and a real expectation.
        if (c.expected[1]) {
            EXPECT_EQ(c.expected[1], got[1]) << c.message;
        }
        // Read in every round, so that an error is reported with the message that raised it and
        // not with a later one.
        EXPECT_EQ(GL_NO_ERROR, glGetError()) << c.message;
    }
    GLfloat density = 0;
    // The reading comes after both glfog cases, so the 0.5 sent with "exp" has also outlasted the
    // glfog without arguments.
    glGetFloatv(GL_FOG_DENSITY, &density);
    EXPECT_FLOAT_EQ(0.5f, density) << "glfog's number sets the density";
}

TEST(Sketch, FacesOfMaterialsAndEnablesByWord)
{
    Sketch s;
    // glGetMaterialfv answers for one face at a time, so front and back are asked separately. It
    // writes four components, which is why the array has four although only red is returned.
    auto diffuse = [](GLenum face) {
        std::array<GLfloat, 4> v{};
        glGetMaterialfv(face, GL_DIFFUSE, v.data());
        return v[0];
    };
    // The three red values 0.1, 0.25 and 0.75 differ, so each reading tells which message last
    // wrote that face.
    s.send("glcolor", {F(0.1f), L(0), L(0)});
    EXPECT_FLOAT_EQ(0.1f, diffuse(GL_FRONT)) << "glcolor sets the material of both faces";
    EXPECT_FLOAT_EQ(0.1f, diffuse(GL_BACK));
    // Face number 1 changes the back alone; face number 0, further down, changes both.
    s.send("glmaterial", {L(1), S("diffuse"), F(0.25f), L(0), L(0), L(1)});
    EXPECT_FLOAT_EQ(0.25f, diffuse(GL_BACK));
    EXPECT_FLOAT_EQ(0.1f, diffuse(GL_FRONT));
    s.send("glmaterial", {L(0), S("diffuse"), F(0.75f)});
    EXPECT_FLOAT_EQ(0.75f, diffuse(GL_BACK));
    EXPECT_FLOAT_EQ(0.75f, diffuse(GL_FRONT));

    s.send("glenable", {S("cull_face")});
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    s.send("gldisable", {S("cull_face")});
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    s.send("glenable", {S("no_such_capability")});
    EXPECT_EQ(GL_NO_ERROR, glGetError()) << "an unknown capability makes no call";

    // One number fills red, and the other components become 0, alpha included. OpenGL starts this
    // light with diffuse (0, 0, 0, 1), so the alpha of 0 shows that all four components were sent.
    s.send("gllight", {S("light1"), S("diffuse"), L(1)});
    std::array<GLfloat, 4> light{};
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, light.data());
    EXPECT_EQ((std::array<GLfloat, 4>{1, 0, 0, 0}), light);
}

TEST(Sketch, MatricesViewportsAndScissors)
{
    Sketch s;
    // The identity is loaded first so that the diagonal read back is the scale alone.
    s.send("glloadidentity");
    s.send("glscale", {L(2)});
    std::array<GLfloat, 16> m = matrix(GL_MODELVIEW_MATRIX);
    EXPECT_EQ(2.0f, m[0]);
    EXPECT_EQ(0.0f, m[5]) << "a missing factor is 0";
    EXPECT_EQ(0.0f, m[10]);
    // Unlike glscale, a short list here leaves the identity in the places it does not reach: only
    // element 0 becomes 2.
    s.send("glloadmatrix", {L(2)});
    m = matrix(GL_MODELVIEW_MATRIX);
    EXPECT_EQ((std::array<GLfloat, 16>{2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), m);

    // The sketch is supersampled, so the viewport's 32 becomes 64 and the line width's 3 becomes 6
    // in the context. The scissor box reaches the context with the numbers that were sent.
    s.send("glviewport", {L(0), L(0), L(32), L(32)});
    EXPECT_EQ((std::array<GLint, 4>{0, 0, 64, 64}), integers(GL_VIEWPORT));
    s.send("glscissor", {L(0), L(0), L(32), L(32)});
    EXPECT_EQ((std::array<GLint, 4>{0, 0, 32, 32}), integers(GL_SCISSOR_BOX));
    s.send("gllinewidth", {L(3)});
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(6.0f, width);

    // The perspective view goes through GLU, whose calls must reach the
    // context: its projection has the perspective's -1 in place.
    s.send("default3d");
    // The identity and an orthographic projection have 0 at m[11], so a GLU call that went
    // elsewhere would show. m[5] is the cotangent of half the vertical angle: 1 / 0.4985816 is
    // 2.0057, which belongs to a view of 53 degrees.
    m = matrix(GL_PROJECTION_MATRIX);
    EXPECT_EQ(-1.0f, m[11]);
    EXPECT_NEAR(1.0 / 0.4985816, m[5], 1e-3);   // cot(26.5 degrees)
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

TEST(Sketch, MessagesSwitchToTheirSketchAndGetoffscreenRestoresTheCurrentContext)
{
    Sketch a, b;
    // Making a current first gives the drawing in b something to switch away from.
    a.send("setcontext");
    EXPECT_EQ(a->context, sketch_getcontext_sys());
    draw_red_triangle(b);
    EXPECT_EQ(b->context, sketch_getcontext_sys());
    EXPECT_EQ(k_red, b.rgba(32, 37));
    EXPECT_EQ(k_white, a.rgba(32, 37)) << "nothing of b's drawing lands in a";
    // The messages to b left its context current. Without going back to a, the check after
    // getoffscreen could not tell a restored context from one that was never changed.
    a.send("setcontext");
    object_method(b.get(), gensym("getoffscreen"));
    EXPECT_EQ(a->context, sketch_getcontext_sys());
}

// The sketch is needed only for its context, in which the two bad calls leave their errors: a
// negative line width is GL_INVALID_VALUE, an unknown matrix mode GL_INVALID_ENUM. Each report
// takes the error with it, so the third finds none and posts nothing. Comparing the whole list
// proves that silence.
TEST(Sketch, TheGlErrorReportNamesTheStepAndTheError)
{
    Sketch s;
    ConsoleCapture console;
    glLineWidth(-1.0f);
    sketch_gl_report_error("texture");
    glMatrixMode(0x1234);
    sketch_gl_report_error("mode");
    sketch_gl_report_error("quiet");
    EXPECT_EQ((std::vector<std::string>{"sketch - texture:: GL Error: Invalid value",
                                        "sketch - mode:: GL Error: Invalid enumeration"}),
              console.texts());
}

TEST(SketchContext, AContextRendersIntoItsImageTopRowFirstAndWithoutAnImagePostsWhy)
{
    ConsoleCapture console;
    t_sketch_context_request request{SKETCH_CONTEXT_DEPTH | SKETCH_CONTEXT_SOFTWARE, 0, 7};
    EXPECT_EQ(nullptr, sketch_create_context(nullptr, &request));
    // The request is an output too: its renderer is 0 after a refusal and the software renderer
    // after a success.
    EXPECT_EQ(0, request.renderer);
    EXPECT_TRUE(console.contains(0, "sketch_create_context: NULL target"));

    // Creating a context makes it current, and destroying it leaves none current. Whatever was
    // current before is therefore remembered here and put back at the end.
    t_sketch_context *previous = sketch_getcontext_sys();
    // Five pixels of four bytes use 20 of the 32 bytes in a row. A context that took the width for
    // the row length would shift every row after the first, and the last column, read below, would
    // show it.
    t_sketch_native_image *image = sketch_native_image_new(5, 4);   // rows of 32 bytes: 8 pixels' room
    t_sketch_context *context = sketch_create_context(image, &request);
    ASSERT_NE(nullptr, context);
    EXPECT_EQ(context, sketch_getcontext_sys());
    EXPECT_EQ(k_sketch_software_renderer, request.renderer);
    GLint depth = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    EXPECT_EQ(16, depth);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // glClear respects the scissor box, so the second clear colours one row and leaves the other
    // three blue. OpenGL counts y from the bottom, so in four rows y 3 is the highest.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 3, 5, 1);   // OpenGL's top row
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The pixels are read from the image's memory and not through OpenGL, so the drawing has to be
    // finished first.
    glFinish();
    unsigned char top[4], bottom[4];
    sketch_native_image_getpixelchar(image, 4, 0, top);
    sketch_native_image_getpixelchar(image, 4, 3, bottom);
    EXPECT_EQ(255, top[0]) << "the buffer's first row is the picture's top";
    EXPECT_EQ(255, bottom[2]);
    EXPECT_EQ(1, sketch_destroy_context(context));
    EXPECT_EQ(nullptr, sketch_getcontext_sys());
    EXPECT_EQ(1, sketch_destroy_context(nullptr));
    // The image goes after the context, because the context draws into it.
    sketch_native_image_free(image);
    sketch_setcontext_sys(previous);
}

TEST(Sketch, ASizeNoImageCanHaveLeavesTheSketchWithoutOneUntilASizeThatCan)
{
    Sketch s;
    ConsoleCapture console;
    // The size message does not clamp as creation does, so the number reaches the image as it is.
    // The context needs the image, so the one failure posts two lines, in that order.
    s.send("size", {L(20000)});   // 40,000 pixels a side, supersampled
    EXPECT_EQ((std::vector<std::string>{"sketch: could not create offscreen", "sketch: could not create context"}),
              console.texts(1));
    EXPECT_EQ(nullptr, s->offscreen);
    EXPECT_EQ(nullptr, s->context);
    s.send("glcolor", {L(1), L(0), L(0)});   // acts on no context of its own, and does no harm
    EXPECT_EQ(nullptr, s.image());
    // A size that works builds both image and context again from nothing; 16 gives 32 pixels a
    // side, since supersampling is still on.
    s.send("size", {L(16)});
    EXPECT_EQ(32, sketch_native_image_getwidth(s.image()));
    EXPECT_TRUE(all_opaque_white(s));
}
