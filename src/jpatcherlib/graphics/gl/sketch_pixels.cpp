// The sketch's pixels, textures and projections: single pixels read and
// written in the offscreen memory, other images copied or blended in, a
// sketch_image bound as the current texture, and points projected between
// the world and the offscreen's pixels (the text of the pen uses both).
#include "jpatcherlib/graphics/gl/sketch_internal.h"

#include <algorithm>
#include <cstring>

#include "core/kernel/base/post.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Switches to the sketch's context for its length, then back to the record
// that was current.
class ContextSwitch {
public:
    // The initializer saves the current record before the body switches, so the destructor can put
    // it back on every way out of the enclosing block. Swapping the two steps would save the
    // sketch's own context instead.
    explicit ContextSwitch(t_sketch *x) : previous_(sketch_getcontext_sys()) { sketch_setcontext(x); }
    ~ContextSwitch() { sketch_setcontext_sys(previous_); }
    ContextSwitch(const ContextSwitch &) = delete;
    ContextSwitch &operator=(const ContextSwitch &) = delete;

private:
    t_sketch_context *previous_;
};

long long_arg(long ac, const t_atom *av, long index, long fallback = 0)
{
    // An index at or past ac gives the fallback, so a message with too few arguments never reads
    // beyond av.
    return index < ac ? (long)atom_getlong(av + index) : fallback;
}

float float_arg(long ac, const t_atom *av, long index, float fallback)
{
    return index < ac ? (float)atom_getfloat(av + index) : fallback;
}

// Puts a new atomarray of the values in rv; a caller that wants no answer passes null and nothing
// is allocated. The local buffer sets the limit: n may be at most 4, and the callers pass 3 or 4.
void answer_floats(t_atom *rv, const float *values, long n)
{
    if (!rv)
        return;
    t_atom atoms[4];
    for (long i = 0; i < n; i++)
        atom_setfloat(atoms + i, values[i]);
    atom_setobj(rv, (t_object *)atomarray_new(n, atoms));
}

struct View {
    GLint viewport[4];
    GLdouble modelview[16], projection[16];
};

// Reads whichever context is current, so the caller must have a ContextSwitch in place first. The
// empty braces zero the whole record, which keeps it defined where GL writes nothing.
View read_view()
{
    View v{};
    glGetIntegerv(GL_VIEWPORT, v.viewport);
    glGetDoublev(GL_MODELVIEW_MATRIX, v.modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, v.projection);
    return v;
}

// The smallest power of two not below v, at least 4.
void settle(t_sketch *x)
{
    sketch_memory_settle(x);
}

// Doubles up from 4: 4 or less gives 4, 5 gives 8, 100 gives 128, and 128 stays 128.
long larger_power_of_two(long v)
{
    long p = 4;
    while (p < v)
        p <<= 1;
    return p;
}

} // namespace

long sketch_doworldtoscreen(t_sketch *x, const float *in, float *out)
{
    ContextSwitch use(x);
    View v = read_view();
    GLdouble X = 0, Y = 0, Z = 0;
    // The context test comes first and short-circuits the projection. Either failure zeroes all of
    // out and returns -1, so out is written on both paths.
    if (!x->context || gluProject(in[0], in[1], in[2], v.modelview, v.projection, v.viewport, &X, &Y, &Z) != GL_TRUE) {
        out[0] = out[1] = out[2] = 0;
        return -1;
    }
    // GL counts window rows from the bottom and the sketch from the top, so y is turned over with
    // the viewport height: with a height of 480, Y 470 becomes 10.
    double V = v.viewport[3];
    if (sketch_supersampled(x)) {
        // Halves offscreen pixels to logical ones. The x is truncated after the halving and the y
        // before it, so x comes out whole while y may end in .5: 101 gives 50 for x and 50.5 for
        // y.
        out[0] = (float)(long)((X + 0.5) * 0.5);
        out[1] = (float)((double)(long)(V - Y + 0.5) * 0.5);
    } else {
        out[0] = (float)X;
        out[1] = (float)(V - Y);
    }
    out[2] = (float)Z;
    return 0;
}

long sketch_doscreentoworld(t_sketch *x, const float *in, float *out)
{
    ContextSwitch use(x);
    View v = read_view();
    // The reverse path: logical coordinates are scaled to offscreen pixels by k before y is turned
    // over. With k 2 and a height of 480, the point (10, 20) unprojects from (20, 440); the depth
    // in[2] passes unscaled.
    double V = v.viewport[3], k = sketch_supersampled(x) ? 2.0 : 1.0;
    GLdouble X = 0, Y = 0, Z = 0;
    if (!x->context
        || gluUnProject(k * in[0], V - k * in[1], in[2], v.modelview, v.projection, v.viewport, &X, &Y, &Z) != GL_TRUE) {
        out[0] = out[1] = out[2] = 0;
        return -1;
    }
    out[0] = (float)X, out[1] = (float)Y, out[2] = (float)Z;
    return 0;
}

static t_err sketch_worldtoscreen(t_sketch *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    float in[3], out[3];
    point_3d_atom_read(ac, av, 0, in);
    sketch_doworldtoscreen(x, in, out);
    answer_floats(rv, out, 3);
    return ERR_NONE;
}

static t_err sketch_screentoworld(t_sketch *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    float in[3], out[3];
    if (ac > 0) {
        point_3d_atom_read(ac, av, 0, in);
    } else {
        // Without arguments the screen point is the projection of the world origin, so the answer
        // comes back close to 0 0 0.
        const float origin[3] = {0, 0, 0};
        sketch_doworldtoscreen(x, origin, in);
    }
    sketch_doscreentoworld(x, in, out);
    answer_floats(rv, out, 3);
    return ERR_NONE;
}

static t_err sketch_depthatpixel(t_sketch *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    // Depth lives in GL alone, as the offscreen image holds just four colour bytes per pixel. That
    // is why this reads from the sketch's context and not from memory as getpixel does.
    ContextSwitch use(x);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    double k = sketch_supersampled(x) ? 2.0 : 1.0;
    double px = k * float_arg(ac, av, 0, 0), py = k * float_arg(ac, av, 1, 0);
    GLfloat depth = 0;
    glReadPixels((GLint)px, (GLint)(viewport[3] - py), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    if (rv)
        atom_setfloat(rv, depth);
    return ERR_NONE;
}

static t_err sketch_getpixel(t_sketch *x, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    settle(x);
    long px = long_arg(ac, av, 0), py = long_arg(ac, av, 1);
    // Opaque black is the answer for a pixel outside the image, because the failed read leaves c
    // untouched.
    float c[4] = {0, 0, 0, 1};
    if (!sketch_supersampled(x)) {
        sketch_native_image_getpixelfloat(x->offscreen, px, py, c);
    } else {
        // A logical pixel is a block of 2 x 2 stored ones, and the answer is their average: (3, 5)
        // takes (6, 10), (7, 10), (6, 11) and (7, 11). The preset p is renewed for each read, so
        // one outside the image counts as opaque black and not as its neighbour.
        float sum[4] = {0, 0, 0, 0};
        for (long dy = 0; dy < 2; dy++)
            for (long dx = 0; dx < 2; dx++) {
                float p[4] = {0, 0, 0, 1};
                sketch_native_image_getpixelfloat(x->offscreen, 2 * px + dx, 2 * py + dy, p);
                for (int i = 0; i < 4; i++)
                    sum[i] += p[i];
            }
        for (int i = 0; i < 4; i++)
            c[i] = sum[i] / 4;
    }
    answer_floats(rv, c, 4);
    return ERR_NONE;
}

static void sketch_setpixel(t_sketch *x, t_symbol *, long ac, t_atom *av)
{
    settle(x);
    long px = long_arg(ac, av, 0), py = long_arg(ac, av, 1);
    // Missing colour components are 0 and a missing alpha is 1, so a message with just a position
    // writes opaque black.
    float r = float_arg(ac, av, 2, 0), g = float_arg(ac, av, 3, 0), b = float_arg(ac, av, 4, 0),
          a = float_arg(ac, av, 5, 1);
    if (!sketch_supersampled(x)) {
        // The new pixel goes on to GL after the memory has accepted it; a position outside the
        // image returns -1 and sends nothing.
        if (sketch_native_image_setpixelfloat(x->offscreen, px, py, r, g, b, a) == 0)
            sketch_memory_to_gl(x, px, py, 1, 1);
        return;
    }
    for (long dy = 0; dy < 2; dy++)
        for (long dx = 0; dx < 2; dx++)
            sketch_native_image_setpixelfloat(x->offscreen, 2 * px + dx, 2 * py + dy, r, g, b, a);
    sketch_memory_to_gl(x, 2 * px, 2 * py, 2, 2);
}

static void sketch_copypixels(t_sketch *x, t_symbol *, long ac, t_atom *av)
{
    // Arguments are the source object, then dx, dy, sx, sy, w and h. The class name is checked
    // before the object is cast or asked for its image; other classes leave src null and the
    // message does nothing.
    t_object *o = ac > 0 && av[0].a_type == ATOMTYPE_OBJECT ? av[0].a_w.w_obj : nullptr;
    if (!o)
        return;
    t_symbol *cls = object_classname(o);
    t_sketch_native_image *src = nullptr;
    bool from_sketch = cls == gensym("sketch");
    if (cls == gensym("sketch_image"))
        src = (t_sketch_native_image *)object_method(o, gensym("getnative"));
    else if (from_sketch)
        src = ((t_sketch *)o)->offscreen;
    if (!src || !x->offscreen)
        return;
    // Both memories are settled before the copy touches them, the source's too when it is a
    // sketch.
    settle(x);
    if (from_sketch)
        settle((t_sketch *)o);
    long dx = long_arg(ac, av, 1), dy = long_arg(ac, av, 2), sx = long_arg(ac, av, 3), sy = long_arg(ac, av, 4),
         w = long_arg(ac, av, 5), h = long_arg(ac, av, 6);
    // The blend switch and the current colour belong to this sketch's context, so the switch must
    // come before they are read.
    ContextSwitch use(x);
    bool blend = glIsEnabled(GL_BLEND);
    GLfloat color[4] = {0, 0, 0, 1};
    glGetFloatv(GL_CURRENT_COLOR, color);
    long mode = 0;
    bool mine = sketch_supersampled(x);
    if (from_sketch) {
        bool theirs = sketch_supersampled((t_sketch *)o);
        if (theirs != mine) {
            // When one side alone is supersampled, its flag lets the copy do the scaling. When
            // both are, no flag is set and the coordinates are doubled instead: a 10 x 10 region
            // at (5, 5) becomes 20 x 20 at (10, 10). A size of 0 stays 0 and still means the whole
            // source.
            mode = theirs ? SKETCH_COPY_SRC_DOUBLE : SKETCH_COPY_DST_DOUBLE;
        } else if (theirs) {
            dx *= 2, dy *= 2, sx *= 2, sy *= 2, w *= 2, h *= 2;
        }
        // A sketch source blends by the alpha of the current colour, while a sketch_image source
        // blends by its own pixels' alpha.
        if (blend)
            mode |= SKETCH_COPY_BLEND | SKETCH_COPY_CONSTALPHA;
    } else {
        mode = (mine ? SKETCH_COPY_DST_DOUBLE : 0) | (blend ? SKETCH_COPY_BLEND : 0);
    }
    sketch_native_image_copypixels(x->offscreen, src, mode, dx, dy, w, h, sx, sy, w, h, color[3]);
    // The whole offscreen image goes back to GL, however small the copied region was.
    sketch_memory_to_gl(x, 0, 0, sketch_native_image_getwidth(x->offscreen), sketch_native_image_getheight(x->offscreen));
}

static void sketch_glbindtexture(t_sketch *x, t_symbol *, long ac, t_atom *av)
{
    t_object *o = ac > 0 && av[0].a_type == ATOMTYPE_OBJECT ? av[0].a_w.w_obj : nullptr;
    if (!o || object_classname(o) != gensym("sketch_image"))
        return;
    auto *image = (t_sketch_native_image *)object_method(o, gensym("getnative"));
    if (!image)
        return;
    // Unlike the other messages here, this one leaves the sketch's context current when it
    // returns, since no ContextSwitch restores the former one.
    sketch_setcontext(x);
    long w = sketch_native_image_getwidth(image), h = sketch_native_image_getheight(image);
    long rowbytes = sketch_native_image_getrowstride(image);
    auto *data = (const unsigned char *)sketch_native_image_getdata(image);
    if (!data)
        return;
    long W = larger_power_of_two(w), H = larger_power_of_two(h);
    glEnable(GL_TEXTURE_2D);
    if (!x->hastexture) {
        glGenTextures(1, &x->texture);
        sketch_gl_report_error("bindtexture: glGenTextures");
        x->hastexture = 1;
    }
    // The staging buffer is kept between calls and replaced when the padded size changes. Images
    // of 100 x 50 and 120 x 60 both pad to 128 x 64 and share it.
    if (W != x->texwidth || H != x->texheight) {
        sysmem_freeptr(x->texbuffer);
        x->texbuffer = nullptr;
        x->texwidth = W;
        x->texheight = H;
    }
    // After a failed allocation the pointer stays null with the new size recorded, so the next
    // call tries again even for the same size.
    if (!x->texbuffer && !(x->texbuffer = sysmem_newptr(W * H * 4))) {
        zun::error("sketch: could not allocate memory for texture");
        return;
    }
    auto *buffer = (unsigned char *)x->texbuffer;
    for (long j = 0; j < H; j++) {
        unsigned char *row = buffer + j * W * 4;
        if (j < h) {
            // The padding repeats the last column and then the last row, so linear filtering at
            // the image's edge blends with the edge colour and not with stale bytes. For 100 x 50
            // in 128 x 64, columns 100 to 127 copy column 99 and rows 50 to 63 copy row 49. Rows
            // must be filled in ascending order, as each padding row copies the finished one above
            // it.
            std::memcpy(row, data + j * rowbytes, (size_t)w * 4);
            for (long i = w; i < W; i++)
                std::memcpy(row + i * 4, row + (w - 1) * 4, 4);
        } else if (h > 0) {
            std::memcpy(row, row - W * 4, (size_t)W * 4);
        }
    }
    // The environment, wrap and filter calls follow the bind because glTexParameteri acts on the
    // bound texture.
    glBindTexture(GL_TEXTURE_2D, x->texture);
    sketch_gl_report_error("bindtexture: glBindTexture");
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    sketch_gl_report_error("bindtexture: glTexParameteri");
    // GL_BGRA with the reversed 8-8-8-8 type matches the image's word, alpha in the top byte and
    // blue in the lowest. GL takes its own copy here, so the buffer can be refilled by the next
    // call.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, (GLsizei)W, (GLsizei)H, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, buffer);
    sketch_gl_report_error("bindtexture: glTexImage2D");
    // Scales texture coordinates so that 0..1 covers the image without its padding: for 100 x 50
    // in 128 x 64, a coordinate of 1 lands at 0.78125 both ways. The matrix mode then goes back to
    // model-view.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef((GLfloat)w / (GLfloat)W, (GLfloat)h / (GLfloat)H, 1.0f);
    glMatrixMode(GL_MODELVIEW);
}

namespace {

// The cast to method hides the signatures from the compiler. A GIMMEBACK handler takes the extra
// rv and returns t_err, a GIMME handler returns nothing, and the type in the row must agree with
// the function.
const t_sketch_message k_messages[] = {
    {"worldtoscreen", (method)sketch_worldtoscreen, ATOMTYPE_GIMMEBACK},
    {"screentoworld", (method)sketch_screentoworld, ATOMTYPE_GIMMEBACK},
    {"depthatpixel", (method)sketch_depthatpixel, ATOMTYPE_GIMMEBACK},
    {"copypixels", (method)sketch_copypixels, ATOMTYPE_GIMME},
    {"getpixel", (method)sketch_getpixel, ATOMTYPE_GIMMEBACK},
    {"setpixel", (method)sketch_setpixel, ATOMTYPE_GIMME},
    {"glbindtexture", (method)sketch_glbindtexture, ATOMTYPE_GIMME},
};

} // namespace

// The span points into a static table, so it stays valid for the life of the program.
std::span<const t_sketch_message> sketch_pixel_messages(void)
{
    return k_messages;
}
