// The sketch_image object: creation from nothing, sizes, files and other
// objects; its pixel, channel, keying, flipping and scaling messages; copies
// from sketches; and named matrices through the video extension's bridge,
// answered here by matrices of the test's own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "command_output.h"
#include "console_capture.h"
#include "core/files/search/locatefile.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "fresh_process.h"
#include "sketch_fixture.h"
#include "test_folder.h"

namespace {

// Succeeds only on exit status 0. The command passes through the shell, so callers put quotes
// around file paths, and its output is dropped.
bool run(const std::string &command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The shell's own lookup fails when the tool is not on the PATH, which lets a test skip itself
// instead of failing.
bool have(const char *tool)
{
    return run(std::string("command -v ") + tool);
}

// Files are found on the search path: the test's folder is made the default one.
class ImageFiles : public TestFolder {
protected:
    // The base class goes first because rootid is needed below. The old default is kept, since the
    // setting outlives a single test.
    void SetUp() override
    {
        TestFolder::SetUp();
        saved_ = path_getdefault();
        path_setdefault(rootid, 0);
    }
    void TearDown() override { path_setdefault(saved_, 0); }
    // A full path for shell commands. The sketch_image is given the bare name instead, so that it
    // has to go through the search path.
    std::string file(const char *name) const { return root + "/" + name; }

private:
    short saved_ = 0;
};

} // namespace

TEST(SketchImage, CreationSizesAndTheSizeAttribute)
{
    // A single number serves for both sides, and numbers below 1 become 1 at creation, so 0 and -4
    // give a 1 x 1 image.
    struct Case {
        const char *what;
        std::vector<t_atom> args;
        long width, height;
    } cases[] = {
        {"nothing", {}, 32, 32},
        {"a width", {L(10)}, 10, 10},
        {"both", {L(10), L(3)}, 10, 3},
        {"raised to 1", {L(0), L(-4)}, 1, 1},
    };
    for (const Case &c : cases) {
        SketchImage im(c.args);
        ASSERT_NE(im.get(), nullptr) << c.what;
        EXPECT_EQ(im->width, c.width) << c.what;
        EXPECT_EQ(im->height, c.height) << c.what;
        // The object's own fields and the image behind it are separate values and have to agree.
        EXPECT_EQ(sketch_native_image_getwidth(im.image()), c.width) << c.what;
        EXPECT_EQ(im.rgba(0, 0), (std::array<int, 4>{0, 0, 0, 255})) << c.what << ": cleared to opaque black";
    }
    SketchImage im;
    im.send("size", {L(5), L(7)});
    EXPECT_EQ(sketch_native_image_getheight(im.image()), 7);
    ConsoleCapture cap;
    // Unlike at creation, a size of 0 is not raised to 1: making the image fails, and the object
    // carries on without one.
    im.send("size", {L(0)});
    EXPECT_EQ(im.image(), nullptr);
    EXPECT_TRUE(cap.contains(1, "sketch_image: could not create image"));
    EXPECT_EQ(im.query("getpixel"), (std::vector<double>{0, 0, 0, 1})) << "no image: the default colour";
}

TEST_F(ImageFiles, FromAFileFoundUnimportableOrMissing)
{
    if (!have("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    // The picture is deliberately not square, so swapped sides would be noticed.
    ASSERT_TRUE(run("convert -size 5x3 'xc:rgb(255,0,0)' PNG24:'" + file("red.png") + "'"));
    // The temporary stream closes at the end of this statement, so the file is complete before
    // anything tries to read it.
    std::ofstream(file("junk.png")) << "no picture in here";
    {
        // The 64 x 64 given here applies only when the picture cannot be imported; a picture that
        // loads brings its own size.
        SketchImage im({S("red.png"), L(64), L(64)});
        EXPECT_EQ(im->width, 5) << "the picture's size";
        EXPECT_EQ(im->height, 3);
        // The far corner, (4, 2), shows that the import reached the last pixel of the last row.
        EXPECT_EQ(im.rgba(4, 2), (std::array<int, 4>{255, 0, 0, 255}));
    }
    {
        ConsoleCapture cap;
        SketchImage im({S("junk.png"), L(64), L(64)});
        ASSERT_NE(im.image(), nullptr);
        EXPECT_EQ(im->width, 64) << "found but not importable: cleared at the size given";
        EXPECT_EQ(im.rgba(63, 63), (std::array<int, 4>{0, 0, 0, 255}));
        EXPECT_TRUE(cap.mentions(1, "sketch_image: junk.png error ")) << ::testing::PrintToString(cap.texts());
        // call is used instead of send because it invokes the method directly and returns its own
        // code.
        EXPECT_EQ(im.call("read", {S("junk.png")}), -1);
    }
    {
        ConsoleCapture cap;
        SketchImage im({S("missing.png"), L(64), L(64)});
        // The object itself still exists, which is why the queries and reads below can be sent to
        // it.
        EXPECT_EQ(im.image(), nullptr) << "not found: no image at all";
        EXPECT_TRUE(cap.contains(1, "sketch_image: can't find file missing.png"));
        EXPECT_EQ(im.query("getpixel", {L(1), L(1)}), (std::vector<double>{0, 0, 0, 1}));
        EXPECT_EQ(im.call("read", {}), -1);
        // An object left without an image can still load one later and takes on its size.
        EXPECT_EQ(im.call("read", {S("red.png")}), 0);
        EXPECT_EQ(im->width, 5);
    }
}

TEST_F(ImageFiles, ScaleMatchesImageMagicksCubicWithBAndCAThird)
{
    if (!have("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    // A smooth picture with detail in both directions.
    ASSERT_TRUE(run("convert -size 64x64 -define gradient:angle=30 gradient:'rgb(250,20,40)-rgb(10,200,230)' "
                    "\\( -size 64x64 radial-gradient:white-black \\) -compose multiply -composite PNG24:'"
                    + file("smooth.png") + "'"));
    // The exclamation mark forces exactly 128 x 128, and the rgb: output is bare bytes, three per
    // pixel, with no header to skip.
    ASSERT_TRUE(run("convert '" + file("smooth.png") + "' -filter Cubic -define filter:b=0.333333333 -define "
                    "filter:c=0.333333333 -resize '128x128!' -depth 8 rgb:'" + file("expected.rgb") + "'"));
    SketchImage im({S("smooth.png")});
    ASSERT_EQ(im->width, 64);
    im.send("scale", {L(128), L(128)});
    ASSERT_EQ(sketch_native_image_getwidth(im.image()), 128);
    std::string expected = command_output("cat '" + file("expected.rgb") + "'");
    // Checked before the loop indexes into the string: 128 * 128 * 3 = 49152 bytes, so a short
    // file stops the test here.
    ASSERT_EQ(expected.size(), 128u * 128u * 3u);
    // Off the border, where the two treat the edge differently: within 3 of 255 per channel.
    int worst = 0;
    // At double size a cubic reaching 2 source pixels spans 4 result pixels, so the outer 4 rows
    // and columns are where it can run past the edge.
    for (long y = 4; y < 124; y++)
        for (long x = 4; x < 124; x++) {
            std::array<int, 4> got = im.rgba(x, y);
            // Pixel (x, y) starts at byte (y * 128 + x) * 3. The cast matters where char is
            // signed: a byte of 200 would otherwise be compared as -56.
            for (int c = 0; c < 3; c++)
                worst = std::max(worst, std::abs(got[c] - (unsigned char)expected[(size_t)(y * 128 + x) * 3 + c]));
        }
    EXPECT_LE(worst, 3);
}

TEST(SketchImage, FlipScaleAndTheChannelMessages)
{
    SketchImage im({L(2), L(2)});
    im.send("setpixel", {L(0), L(0), L(1), L(0), L(0)});       // red top-left
    im.send("setpixel", {L(1), L(0), L(0), L(1), L(0)});       // green top-right
    // The first argument is for left-right and the second for top-bottom, so red moves from (0, 0)
    // to (0, 1).
    im.send("flip", {L(0), L(1)});
    EXPECT_EQ(im.rgba(0, 1), (std::array<int, 4>{255, 0, 0, 255})) << "flipped vertically only";
    EXPECT_EQ(im.rgba(1, 1), (std::array<int, 4>{0, 255, 0, 255}));
    // Starting from the flipped state, both directions together take red from (0, 1) to (1, 0).
    im.send("flip");
    EXPECT_EQ(im.rgba(1, 0), (std::array<int, 4>{255, 0, 0, 255})) << "no argument: both ways";

    // 0.5 * 255 is 127.5, and the fraction is dropped, not rounded up.
    im.send("clearchannel", {S("alpha"), F(0.5f)});
    EXPECT_EQ(im.rgba(0, 0)[3], 127);
    im.send("clearchannel", {S("purple"), F(0)});
    EXPECT_EQ(im.rgba(0, 0)[3], 127) << "not a channel: nothing changes";
    // Pixel (1, 0) still holds the full red left by the flips, so halving it gives 127, again cut
    // down from 127.5.
    im.send("adjustchannel", {S("red"), F(0.5f), F(0)});
    EXPECT_EQ(im.rgba(1, 0)[0], 127);

    SketchImage tall({L(2), L(3)});
    // The far corner of a 2 x 3 image, (1, 2), has to end up at (2, 1) once the sides are
    // exchanged.
    tall.send("setpixel", {L(1), L(2), L(0), L(0), L(1)});
    tall.send("swapxy");
    EXPECT_EQ(tall->width, 3);
    EXPECT_EQ(tall->height, 2);
    EXPECT_EQ(tall.rgba(2, 1), (std::array<int, 4>{0, 0, 255, 255}));

    // The 2 asked for is below the smallest size scaling allows, so both sides become 4.
    im.send("scale", {L(2)});
    EXPECT_EQ(im->width, 4) << "at least 4";
    EXPECT_EQ(im->height, 4);
    EXPECT_EQ(sketch_native_image_getwidth(im.image()), 4);
    im.send("scale");
    EXPECT_EQ(im->width, 4) << "no argument: nothing";
}

TEST(SketchImage, AlphachromaKeysByTheSummedDistanceWithALinearFade)
{
    // Key pure green, tolerance and fade 0.1 (T = F = 25), inside alpha 0, outside 1.
    struct Case {
        // The distance adds up the three channel differences from the key (0, 255, 0). For (20,
        // 250, 12) that is 20 + 5 + 12 = 37, and the fade gives 12 * 256 / 25 = 122, then 122 *
        // 255 >> 8 = 121.
        int r, g, b;
        int alpha;
    } cases[] = {
        {0, 255, 0, 0},      // distance 0
        {10, 240, 0, 0},     // 25: at the tolerance
        {20, 250, 12, 121},  // 37: I + (((37 - 25) * 256 / 25) * 255) >> 8
        {50, 255, 0, 255},   // 50: at the tolerance plus the fade
        {255, 0, 255, 255},  // far away
    };
    SketchImage im({L(5), L(1)});
    // The starting alpha of 77 equals none of the expected values, so a pixel the message passed
    // over would fail.
    for (int i = 0; i < 5; i++)
        sketch_native_image_setpixelchar(im.image(), i, 0, cases[i].r, cases[i].g, cases[i].b, 77);
    im.send("alphachroma", {L(0), L(1), L(0), F(0.1f), F(0.1f), L(0), L(1)});
    for (int i = 0; i < 5; i++) {
        std::array<int, 4> got = im.rgba(i, 0);
        EXPECT_EQ(got[3], cases[i].alpha) << "case " << i;
        EXPECT_EQ(got[0], cases[i].r) << "colour bytes stay";
    }
}

TEST(SketchImage, CopiesFromSketchesAndImages)
{
    // A supersampled sketch of logical size 32 x 32 (twice that in pixels).
    Sketch s({L(32), L(32)});
    // The block averages expected below only hold if each logical pixel is made of 2 x 2 stored
    // ones.
    ASSERT_TRUE(sketch_supersampled(s.get()));
    t_sketch_native_image *off = s.image();
    // The four stored pixels behind logical pixel (0, 0). Their means are 401 / 4, 123 / 4 and 256
    // / 4, cut down to 100, 30 and 64.
    const unsigned char block[4][3] = {{0, 0, 0}, {100, 40, 255}, {200, 80, 1}, {101, 3, 0}};
    // Written straight into the sketch's own image. The alpha of 9 must not survive, since a copy
    // from a sketch comes out opaque.
    for (int k = 0; k < 4; k++)
        sketch_native_image_setpixelchar(off, k % 2, k / 2, block[k][0], block[k][1], block[k][2], 9);
    {
        SketchImage im({L(4), L(4)});
        im.send("copypixels", {O(s.get())});
        EXPECT_EQ(im.rgba(0, 0), (std::array<int, 4>{100, 30, 64, 255})) << "the block's mean, alpha 255";
        // The neighbouring block was not touched and still shows the sketch's white background.
        EXPECT_EQ(im.rgba(1, 0), (std::array<int, 4>{255, 255, 255, 255}));
    }
    {
        // Made from a sketch, the image is 32 wide, not the 64 pixels stored, with each block
        // averaged as in a copy.
        SketchImage made({O(s.get())});
        EXPECT_EQ(made->width, 32) << "the logical size";
        EXPECT_EQ(made.rgba(0, 0), (std::array<int, 4>{100, 30, 64, 255}));
    }
    SketchImage src({L(2), L(2)});
    src.send("clear", {L(0), L(0), L(1), F(0.5f)});
    SketchImage dst({L(4), L(4)});
    // The two numbers place the source inside the destination, so (0, 0) keeps its opaque black.
    dst.send("copypixels", {O(src.get()), L(1), L(1)});
    EXPECT_EQ(dst.rgba(1, 1), (std::array<int, 4>{0, 0, 255, 127})) << "an image's pixels as they are";
    EXPECT_EQ(dst.rgba(0, 0), (std::array<int, 4>{0, 0, 0, 255}));
    dst.send("clear", {L(1), L(0), L(0)});
    // The source's alpha is 127 / 255, about 0.498, so red keeps about 128 of its 255 and blue
    // rises to about 127.
    dst.send("blendpixels", {O(src.get()), L(1)});
    std::array<int, 4> mixed = dst.rgba(0, 0);
    EXPECT_NEAR(mixed[0], 128, 2) << "weighed by the source's own alpha";
    EXPECT_NEAR(mixed[2], 127, 2);

    // Channels: only from a sketch_image.
    EXPECT_EQ(dst.call("copychannel", {O(s.get()), S("red"), S("red")}), -1);
    // The last argument inverts on the way: the source's blue of 255 arrives in green as 0.
    EXPECT_EQ(dst.call("copychannel", {O(src.get()), S("blue"), S("green"), L(1)}), 0);
    EXPECT_EQ(dst.rgba(0, 0)[1], 0) << "255 inverted";
    // Green starts at 0 from the copy above, so half of the source's 255 gives about 127.
    EXPECT_EQ(dst.call("blendchannel", {O(src.get()), F(0.5f), S("blue"), S("green")}), 0);
    EXPECT_NEAR(dst.rgba(0, 0)[1], 127, 1);
}

// ---- Named matrices.

namespace {

// The video extension's matrix description, laid out as its "getinfo" gives it.
struct MatrixInfo {
    long size;
    t_symbol *type;
    long flags;
    long dimcount;
    long dim[32];
    // Byte steps: [0] from one cell to the next, [1] from one row to the next.
    long dimstride[32];
    long planecount;
};

struct TestMatrix {
    t_object ob;
    MatrixInfo info;
    // A pointer, because object_alloc hands out plain memory and runs no C++ constructor;
    // matrix_new creates the vector itself.
    std::vector<unsigned char> *data;
    long lock;
};

t_class *s_matrix_class = nullptr;
// Keyed by symbol pointer, which works because gensym returns the same symbol for the same name.
std::map<t_symbol *, TestMatrix *> s_registered;

// Rows are packed without padding: 3 x 2 cells of four planes give strides of 4 and 12 and 24
// bytes in all. The old contents are lost and the storage may move.
void resize(TestMatrix *m)
{
    m->info.dimstride[0] = m->info.planecount;
    m->info.dimstride[1] = m->info.planecount * m->info.dim[0];
    m->info.size = m->info.dimstride[1] * m->info.dim[1];
    m->data->assign((size_t)m->info.size, 0);
}

// Returns the previous value so that the caller can put it back when it is done.
void *matrix_lock(TestMatrix *m, long v)
{
    long previous = m->lock;
    m->lock = v;
    return (void *)(t_ptr_int)previous;
}
void *matrix_getinfo(TestMatrix *m, MatrixInfo *info)
{
    *info = m->info;
    return nullptr;
}
// Takes over the type and the two sides but keeps its own plane count, so a three-plane matrix
// remains one after being resized.
void *matrix_setinfo(TestMatrix *m, MatrixInfo *info)
{
    m->info.type = info->type;
    m->info.dim[0] = info->dim[0];
    m->info.dim[1] = info->dim[1];
    resize(m);
    return nullptr;
}
// The pointer goes stale at the next resize, so it has to be fetched after setinfo, not before.
void *matrix_getdata(TestMatrix *m, unsigned char **data)
{
    *data = m->data->data();
    return nullptr;
}

TestMatrix *matrix_new(const char *name, long planes, long w, long h)
{
    if (!s_matrix_class) {
        s_matrix_class = class_new("testmatrix", (method)nullptr, (method)nullptr, sizeof(TestMatrix), nullptr, 0);
        class_addmethod(s_matrix_class, (method)matrix_lock, "lock", ATOMTYPE_CANT, 0);
        class_addmethod(s_matrix_class, (method)matrix_getinfo, "getinfo", ATOMTYPE_CANT, 0);
        class_addmethod(s_matrix_class, (method)matrix_setinfo, "setinfo", ATOMTYPE_CANT, 0);
        class_addmethod(s_matrix_class, (method)matrix_getdata, "getdata", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), s_matrix_class);
    }
    auto *m = (TestMatrix *)object_alloc(s_matrix_class);
    m->info = {};
    m->info.type = gensym("char");
    m->info.dimcount = 2;
    m->info.dim[0] = w;
    m->info.dim[1] = h;
    m->info.planecount = planes;
    // The vector must exist and the sides must be set before resize, which reads the sides and
    // fills the vector.
    m->data = new std::vector<unsigned char>();
    // A value that is neither 0 nor 1, so the test can tell a restored lock from one that was
    // merely released.
    m->lock = 7;
    resize(m);
    s_registered[gensym(name)] = m;
    return m;
}

// The bridge's ten functions, as the video extension hands them over.
void *exp_method(void *x, t_symbol *s, void *w0, void *w1, void *w2, void *w3, void *w4, void *w5, void *w6,
                 void *w7, void *w8, void *w9, void *w10, void *w11, void *w12, void *w13, void *w14, void *w15)
{
    // Gathers the separate arguments into the array of words that object_method_imp expects.
    void *words[16] = {w0, w1, w2, w3, w4, w5, w6, w7, w8, w9, w10, w11, w12, w13, w14, w15};
    return object_method_imp(x, s, words);
}
void *exp_findregistered(t_symbol *name)
{
    auto it = s_registered.find(name);
    return it == s_registered.end() ? nullptr : it->second;
}
// Stands in for the bridge functions other than the method call and the lookup by name.
void *exp_nothing(void)
{
    return nullptr;
}

void bind_bridge()
{
    t_class *c = class_new("testruvola", (method)nullptr, (method)nullptr, sizeof(t_object), nullptr, 0);
    // The order matters: the loop below picks the real functions by position, 0 for the method
    // call and 2 for the lookup.
    const char *names[10] = {"exp_ruv_object_method",      "exp_ruv_object_getmethod",  "exp_ruv_object_findregistered",
                             "exp_zun_ruv_obex_ruvob_get", "exp_zun_ruv_method_is_attr", "exp_zun_ruv_obex_attrlist_get",
                             "exp_ruv_mop_ioproc_tosym",   "exp_zun_ruv_classex_get",   "exp_zun_defer_method",
                             "exp_zun_ruv_usurp_method"};
    for (int i = 0; i < 10; i++)
        class_addmethod(c, i == 0 ? (method)exp_method : i == 2 ? (method)exp_findregistered : (method)exp_nothing,
                        names[i], ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    // The bridge is reached through this symbol's s_thing. Nothing here clears it again, so the
    // binding lasts as long as the process.
    gensym("ruvola")->s_thing = (t_object *)object_alloc(c);
}

} // namespace

TEST(SketchImage, NamedMatricesThroughTheBridge)
{
    SketchImage im({L(3), L(2)});
    EXPECT_EQ(im.call("fromnamedmatrix", {S("frame")}), -1) << "no bridge";
    EXPECT_EQ(im.call("tonamedmatrix", {S("frame")}), -1);
    // Binding the bridge changes the whole process, so it is done in a separate one and other
    // tests still find no bridge.
    expect_in_fresh_process([] {
        bind_bridge();
        SketchImage im({L(3), L(2)});
        EXPECT_EQ(im.call("tonamedmatrix", {S("nobody")}), -1) << "no matrix of that name";

        TestMatrix *m = matrix_new("frame", 4, 1, 1);
        im.send("setpixel", {L(2), L(1), L(1), F(0.5f), L(0), F(0.2f)});
        EXPECT_EQ(im.call("tonamedmatrix", {S("frame")}), 0);
        EXPECT_EQ(m->info.dim[0], 3) << "resized to the image";
        EXPECT_EQ(m->info.dim[1], 2);
        // Looked up only after the message, which reallocates the storage. Cell (2, 1) starts at 1
        // * 12 + 4 * 2 = byte 20.
        const unsigned char *cell = m->data->data() + 1 * m->info.dimstride[1] + 4 * 2;
        EXPECT_EQ(std::vector<int>(cell, cell + 4), (std::vector<int>{51, 255, 127, 0})) << "alpha, red, green, blue";
        EXPECT_EQ(m->lock, 7) << "the lock is put back";

        TestMatrix *in = matrix_new("input", 4, 2, 2);
        // Cell (1, 1) of a 2 x 2 matrix, at 8 + 4 = byte 12. Alpha comes first here, so 200 ends
        // up as the image's alpha.
        unsigned char *c = in->data->data() + in->info.dimstride[1] + 4;
        c[0] = 200, c[1] = 10, c[2] = 20, c[3] = 30;
        EXPECT_EQ(im.call("fromnamedmatrix", {S("input")}), 0);
        EXPECT_EQ(im->width, 2);
        EXPECT_EQ(im.rgba(1, 1), (std::array<int, 4>{10, 20, 30, 200}));

        TestMatrix *rgb = matrix_new("rgb", 3, 1, 1);
        EXPECT_EQ(im.call("tonamedmatrix", {S("rgb")}), -1) << "three planes: nothing copied";
        // The resize comes before the plane check, so the matrix takes the image's width of 2
        // although the call is refused.
        EXPECT_EQ(rgb->info.dim[0], 2) << "but resized";
        EXPECT_EQ(im.call("fromnamedmatrix", {S("rgb")}), -1);
        EXPECT_EQ(im->width, 2) << "unchanged";
    });
}
