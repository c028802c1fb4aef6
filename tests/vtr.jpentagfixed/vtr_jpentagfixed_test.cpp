// The marker-tracking video object through the video extension's stand-in,
// as its box calls it: defaults, a first frame that sets the shared
// compositor up and draws the overlays onto their markers, the output
// without markers, the switches' posts, frames that fail and draw nothing,
// and the set-up kept matching the frame: after a size change, after
// another instance is freed, between instances with frames of two sizes,
// and after a frame it could not be set up for.
#include <gtest/gtest.h>

#include <algorithm>

#include "console_capture.h"
#include "video_fixture.h"

using namespace video_testing;

namespace {

// The kinds of console text that ConsoleCapture tells apart.
constexpr long k_post = 0, k_error = 1;
// Pixels hold alpha first, then red, green and blue.
const Pixel k_red = {255, 255, 0, 0}, k_green = {255, 0, 255, 0};

using VideoObject = Bundle;

// The texts posted, of both kinds, in order.
std::vector<std::string> said(const ConsoleCapture &cap) { return cap.texts(ConsoleCapture::k_any_kind); }

// The first text is posted as an error, the other two as plain posts. A new set-up at an unchanged
// output size gives only the last two.
const std::vector<std::string> k_set_up = {"vtr.jpentag30: output image dimensions changed.",
                                           "vtr.jpentag30: PTG-5 reset.", "vtr.jpentag30: PTG-5 initialized."};

// A video object with overlays 1 and 2 on markers 3 and 7, red and green.
void two_overlays(const Video &v, Matrices &m)
{
    // The cast picks the integer overload of set; a plain int would be ambiguous between it and
    // the float one. Attribute number n belongs to overlays[n - 1].
    v.set("tagid1", t_atom_long(3));
    v.set("tagid2", t_atom_long(7));
    load(*m.overlays[0], marker_frames::plain(10, 10, k_red));
    load(*m.overlays[1], marker_frames::plain(10, 10, k_green));
}

} // namespace

TEST_F(VideoObject, ANewObjectHasTheDefaults)
{
    Video v;
    ASSERT_NE(v.get(), nullptr);
    struct Case {
        const char *name;
        double value;
    };
    // Values are doubles so that integer and float attributes can be compared with the same kind
    // of table.
    const Case globals[] = {{"autoclear", 1},   {"livevideo", 1}, {"use_alphablending", 1}, {"suppress_antialiasing", 0},
                            {"chroma_r", 0},    {"chroma_g", 0},  {"chroma_b", 0},          {"chroma_a", 255},
                            {"correct_aspect_ratio", 0}, {"overlays", 0}};
    for (const Case &c : globals)
        EXPECT_EQ(v.get_long(c.name), c.value) << c.name;
    const Case per_overlay[] = {{"tagid", -1},  {"xscaling", 1}, {"yscaling", 1}, {"height", 0},   {"xoffset", 0},
                                {"yoffset", 0}, {"xcentre", 0},  {"ycentre", 0},  {"area", 0},     {"is_found", 0}};
    // The first, a middle and the last overlay stand for all 30.
    for (int n : {1, 17, 30})
        for (const Case &c : per_overlay) {
            const std::string name = c.name + std::to_string(n);
            EXPECT_EQ(v.get_float(name), c.value) << name;
            // A reading of 0 alone would not prove that the attribute exists, so it is looked up
            // as well.
            EXPECT_NE(object_attr_get(v.get(), gensym(name.c_str())), nullptr) << name;
        }
    EXPECT_EQ(object_attr_get(v.get(), gensym("tagid31")), nullptr);   // 30 overlays carry attributes
    EXPECT_EQ(ruv_attr_getflags(object_attr_get(v.get(), gensym("is_found30"))), 0x08040000);
}

TEST_F(VideoObject, TheFirstFrameSetsTheCompositorUpAndDrawsOnTheMarkers)
{
    Video v;
    Matrices m;
    two_overlays(v, m);
    load(m.frame, two_markers());
    // Any lock value other than the usual one would do. The lock method returns the previous
    // value, which is how the check below reads back the 5.
    ruv_object_method(m.frame, _ruv_sym_lock, (void *)5);
    ConsoleCapture cap;
    ASSERT_EQ(m.run(v), 0) << cap.last_text();
    EXPECT_EQ(said(cap), k_set_up);
    EXPECT_EQ(cap.texts(k_error), std::vector<std::string>{k_set_up[0]});
    EXPECT_EQ(t_ptr_int(ruv_object_method(m.frame, _ruv_sym_lock, (void *)0)), 5) << "the frame's lock is restored";
    EXPECT_EQ(m.out.info().dim[0], 200);
    EXPECT_EQ(m.out.info().dim[1], 160);
    // Marker 3 starts at (20, 40) and is 70 wide, so its centre is (20 + 35, 40 + 35) = (55, 75);
    // marker 7 starts at x = 110 and is centred on 145.
    EXPECT_EQ(pixel_of(m.out, 55, 75), k_red);
    EXPECT_EQ(pixel_of(m.out, 145, 75), k_green);
    // This corner lies outside both markers, so the live frame shows through.
    EXPECT_EQ(pixel_of(m.out, 5, 5), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(v.get_long("is_found1"), 1);
    EXPECT_NEAR(v.get_float("xcentre1"), 55, 2);
    EXPECT_NEAR(v.get_float("ycentre1"), 75, 2);
    // The area is in pixels: 70 x 70 = 4900, with about 5 percent allowed for edge detection.
    EXPECT_NEAR(v.get_float("area1"), 4900, 250);
    EXPECT_EQ(v.get_long("is_found2"), 1);
    EXPECT_NEAR(v.get_float("xcentre2"), 145, 2);
    // Overlay 3 keeps its default tagid of -1, which matches no marker, so its results stay 0.
    EXPECT_EQ(v.get_long("is_found3"), 0);
    EXPECT_EQ(v.get_float("xcentre3"), 0);

    // The next frame of the same size finds the compositor set up.
    ConsoleCapture again;
    // No texts this time: neither the output size nor the compositor has to change.
    ASSERT_EQ(m.run(v), 0);
    EXPECT_TRUE(said(again).empty()) << again.last_text();
    EXPECT_EQ(pixel_of(m.out, 55, 75), k_red);
}

TEST_F(VideoObject, WithoutMatchingMarkersTheOutputIsTheFrameOrTheChromaColour)
{
    struct Case {
        t_atom_long livevideo;
        bool frame;
    };
    // 256 has a lowest byte of 0 and counts as off, while 257 has 1 and counts as on.
    const Case cases[] = {{1, true}, {0, false}, {256, false}, {257, true}};   // its lowest byte counts
    const Frame frame = two_markers();
    for (const Case &c : cases) {
        // No tagid is set on this fresh object, so the two markers in the frame have no overlay to
        // receive.
        Video v;
        Matrices m;
        load(m.frame, frame);
        v.set("livevideo", c.livevideo);
        v.set("chroma_r", t_atom_long(10));
        v.set("chroma_g", t_atom_long(20));
        v.set("chroma_b", t_atom_long(30));
        v.set("chroma_a", t_atom_long(40));
        ConsoleCapture cap;
        ASSERT_EQ(m.run(v), 0);
        if (c.frame) {
            EXPECT_TRUE(std::equal(frame.pixels.begin(), frame.pixels.end(), m.out.data())) << c.livevideo;
        } else {
            // Samples the output instead of checking all 32000 pixels. A step of 997 is three
            // short of five rows, so each sample also moves to another column: 0 gives (0, 0) and
            // 997 gives (197, 4). The expected pixel has alpha 40 in front, though chroma_a is set
            // last.
            for (int p = 0; p < 200 * 160; p += 997)
                EXPECT_EQ(pixel_of(m.out, p % 200, p / 200), (Pixel{40, 10, 20, 30})) << c.livevideo << " at " << p;
        }
        for (int n = 1; n <= k_overlays; ++n)
            EXPECT_EQ(v.get_long("is_found" + std::to_string(n)), 0);
    }
}

TEST_F(VideoObject, TheSwitchesArePostedWhenTheCompositorDiffers)
{
    struct Case {
        const char *attribute;
        t_atom_long value;
        const char *text;
        int posts;   // over three frames
    };
    // The wanted value is compared with the compositor's on each frame. Alphablending 2 is stored
    // as 1, so the two differ again on the next frame, giving three posts; 0 is stored as 0 and
    // settles after one. The antialiasing switch has the opposite sense, and its 2 settles after
    // the first frame.
    const Case cases[] = {
        {"use_alphablending", 2, "Alphablending enabled.", 3},   // stored as 1: differs every frame
        {"use_alphablending", 0, "Alphablending disabled.", 1},
        {"use_alphablending", 1, "Alphablending enabled.", 0},    // as set up
        {"suppress_antialiasing", 2, "Antialiasing disabled.", 1},
        {"suppress_antialiasing", 0, "Antialiasing enabled.", 0},
    };
    for (const Case &c : cases) {
        // Freeing the object at the end of each case also drops the shared compositor, so the next
        // case starts from the set-up defaults. Without that, alphablending 0 from one case would
        // make the following case post.
        Video v;
        Matrices m;
        load(m.frame, two_markers());
        v.set(c.attribute, c.value);
        ConsoleCapture cap;
        // Three frames tell a single post from one repeated on each frame.
        for (int frame = 0; frame < 3; ++frame)
            ASSERT_EQ(m.run(v), 0);
        const std::vector<std::string> all = cap.texts(k_post);
        EXPECT_EQ(std::count(all.begin(), all.end(), std::string("vtr.jpentag30: ") + c.text), c.posts)
            << c.attribute << " " << c.value;
    }
}

TEST_F(VideoObject, AFailedFrameDrawsNothingAndKeepsTheResults)
{
    struct Case {
        const char *what;
        t_ruv_err code;
        std::vector<std::string> errors;
        const char *printed;   // on standard output
    };
    const Case cases[] = {
        {"missing overlay 7", k_invp, {"invalid matrix pointers in matrix_calc() operation."}, ""},
        {"overlay 4 of 3 dimensions", k_msdm, {"the dimensions of the input matrices are not the same."}, ""},
        {"overlay 9 of longs",
         k_eror,
         {"input matrix type differs from overlay matrix type. See console for info.", "fatal error."},
         "vtr.jpentag30: input matrix type differs from overlay matrix type on inlet 9. \n"},
        {"frame and overlays of 3 dimensions", k_eror, {"output dimcount changed.", "fatal error."}, ""},
    };
    for (const Case &c : cases) {
        Video v;
        Matrices m;
        two_overlays(v, m);
        load(m.frame, two_markers());
        // A good frame comes first, so that there are results for the failing frame to keep.
        ASSERT_EQ(m.run(v), 0);
        // Filled only after the good frame has sized the output. A failing frame that writes or
        // clears even one byte to another value lowers the count of 77s below the matrix size.
        std::fill(m.out.data(), m.out.data() + m.out.info().size, 77);
        int inputs = k_overlays + 1;
        const std::string what = c.what;
        t_ruv_matrix_info info = m.overlays[0]->info();
        if (what == "missing overlay 7") {
            // Seven inputs are the frame and overlays 1 to 6, so overlay 7 is the first one
            // missing.
            inputs = 7;
        } else if (what == "overlay 4 of 3 dimensions") {
            info.dimcount = 3;
            // overlays[3] is overlay 4; the frame and the other overlays keep two dimensions,
            // which makes this one the mismatch.
            ruv_object_method(*m.overlays[3], _ruv_sym_setinfo, &info);
        } else if (what == "overlay 9 of longs") {
            info.type = _ruv_sym_long;
            // overlays[8] is the one on inlet 9, the number named in the printed text.
            ruv_object_method(*m.overlays[8], _ruv_sym_setinfo, &info);
        } else {
            // Every overlay has to change along with the frame. If one kept two dimensions, the
            // frame would fail on the mismatch between inputs before reaching the output's
            // dimcount.
            for (const auto &o : m.overlays) {
                t_ruv_matrix_info i = o->info();
                i.dimcount = 3;
                ruv_object_method(*o, _ruv_sym_setinfo, &i);
            }
            t_ruv_matrix_info f = m.frame.info();
            f.dimcount = 3;
            f.dim[2] = 2;
            ruv_object_method(m.frame, _ruv_sym_setinfo, &f);
        }
        // The failure paths must restore the output's lock too, so it is given a recognizable
        // value that is read back below.
        ruv_object_method(m.out, _ruv_sym_lock, (void *)9);
        ConsoleCapture cap;
        StdoutCapture out;
        EXPECT_EQ(m.run(v, inputs), c.code) << c.what;
        std::vector<std::string> expected;
        for (const std::string &e : c.errors)
            expected.push_back("vtr.jpentag30: " + e);
        EXPECT_EQ(cap.texts(k_error), expected) << c.what;
        EXPECT_NE(out.text().find(c.printed), std::string::npos) << c.what << ": " << out.text();
        EXPECT_EQ(std::count(m.out.data(), m.out.data() + m.out.info().size, 77), m.out.info().size) << c.what;
        EXPECT_EQ(t_ptr_int(ruv_object_method(m.out, _ruv_sym_lock, (void *)0)), 9) << c.what;
        // Detection results still come from the good frame; a failed one does not reset them to 0.
        EXPECT_EQ(v.get_long("is_found1"), 1) << c.what;
        EXPECT_NEAR(v.get_float("xcentre1"), 55, 2) << c.what;
    }
}

TEST_F(VideoObject, MatricesOfOtherThanFourCharPlanesAreRefused)
{
    // The box's inputs always arrive as four char planes; a caller of its own may not.
    Video v;
    Matrices m;
    t_ruv_matrix_info info = m.frame.info();
    // Only the frame gets three planes. Its size matches the usual test frame, so the plane count
    // is what gets it refused.
    info.planecount = 3;
    info.dim[0] = 200;
    info.dim[1] = 160;
    ruv_object_method(m.frame, _ruv_sym_setinfo, &info);
    ConsoleCapture cap;
    EXPECT_EQ(m.run(v), k_eror);
    EXPECT_EQ(cap.texts(k_error), (std::vector<std::string>{"vtr.jpentag30: output planecount changed.",
                                                            "vtr.jpentag30: the matrices must be char with 4 planes."}));
}

TEST_F(VideoObject, AFrameOfAnotherSizeSetsTheCompositorUpAgainAndDrawsAtIt)
{
    Video v;
    Matrices m;
    two_overlays(v, m);
    load(m.frame, two_markers());
    ASSERT_EQ(m.run(v), 0);
    // The shift of (40, 30) moves the centres from (55, 75) to (95, 105) and from (145, 75) to
    // (185, 105).
    load(m.frame, two_markers(260, 200, 40, 30));
    ConsoleCapture cap;
    ASSERT_EQ(m.run(v), 0);
    // All three texts come again, because the output is resized as well as the compositor.
    EXPECT_EQ(said(cap), k_set_up);
    EXPECT_EQ(m.out.info().dim[0], 260);
    EXPECT_NEAR(v.get_float("xcentre1"), 95, 2);
    EXPECT_NEAR(v.get_float("ycentre1"), 105, 2);
    EXPECT_EQ(pixel_of(m.out, 185, 105), k_green);
}

TEST_F(VideoObject, FreeingOneInstanceResetsTheOtherAtItsNextFrame)
{
    Video a, b;
    Matrices ma, mb;
    two_overlays(b, mb);
    load(ma.frame, two_markers());
    load(mb.frame, two_markers());
    ASSERT_EQ(ma.run(a), 0);
    ASSERT_EQ(mb.run(b), 0);
    // Both objects draw through one compositor, and freeing either closes it. The other must
    // notice this on its next frame and set it up again.
    a.free();
    ConsoleCapture cap;
    ASSERT_EQ(mb.run(b), 0);
    // The output already has the right size, so the text about changed dimensions is absent.
    EXPECT_EQ(said(cap), (std::vector<std::string>{"vtr.jpentag30: PTG-5 reset.", "vtr.jpentag30: PTG-5 initialized."}));
    EXPECT_EQ(b.get_long("is_found2"), 1);
    EXPECT_EQ(pixel_of(mb.out, 145, 75), k_green);
}

TEST_F(VideoObject, InstancesWithFramesOfTwoSizesEachRunOnTheirOwnSetUp)
{
    Video small, large;
    Matrices ms, ml;
    two_overlays(small, ms);
    two_overlays(large, ml);
    load(ms.frame, two_markers());
    // Shifted by (80, 60), marker 3 is centred on (135, 135).
    load(ml.frame, two_markers(320, 240, 80, 60));
    // The order matters: the large frame runs last and leaves the compositor set up for 320 x 240,
    // so the next small frame meets the wrong size.
    ASSERT_EQ(ms.run(small), 0);
    ASSERT_EQ(ml.run(large), 0);
    ConsoleCapture cap;
    ASSERT_EQ(ms.run(small), 0);   // the compositor was last set up for the large frames
    EXPECT_EQ(said(cap), (std::vector<std::string>{"vtr.jpentag30: PTG-5 reset.", "vtr.jpentag30: PTG-5 initialized."}));
    EXPECT_NEAR(small.get_float("xcentre1"), 55, 2);
    EXPECT_EQ(pixel_of(ms.out, 55, 75), k_red);
    // Switching back must work too, with the large object's own overlays and results.
    ASSERT_EQ(ml.run(large), 0);
    EXPECT_NEAR(large.get_float("xcentre1"), 135, 2);
    EXPECT_EQ(pixel_of(ml.out, 135, 135), k_red);
}

TEST_F(VideoObject, NegativeChromaComponentsAreClampedToZero)
{
    Video v;
    Matrices m;
    load(m.frame, two_markers());
    // With live video off the output shows the chroma colour, which makes the clamped values
    // readable as a pixel.
    v.set("livevideo", t_atom_long(0));
    v.set("chroma_r", t_atom_long(-5));
    v.set("chroma_g", t_atom_long(300));
    v.set("chroma_b", t_atom_long(-1));
    v.set("chroma_a", t_atom_long(200));
    StdoutCapture out;
    ASSERT_EQ(m.run(v), 0);
    // Alpha 200 is kept, red -5 becomes 0, green 300 becomes 255 and blue -1 becomes 0.
    EXPECT_EQ(pixel_of(m.out, 100, 100), (Pixel{200, 0, 255, 0}));
    // A range check on a negative component would print its condition, so the clamping has to come
    // before any such check.
    EXPECT_EQ(out.text().find(">= 0"), std::string::npos) << out.text();
}

TEST_F(VideoObject, AFrameTheCompositorCannotBeSetUpForFailsAndTheNextOneRuns)
{
    Video v;
    Matrices m;
    two_overlays(v, m);
    load(m.frame, Frame(5000, 2));   // wider than the detector's edge stage takes
    ConsoleCapture cap;
    StdoutCapture out;
    EXPECT_EQ(m.run(v), k_eror);
    EXPECT_TRUE(cap.contains(k_error, "vtr.jpentag30: PTG-5 initialization failed.")) << cap.last_text();
    // The same object and matrices are used again: a failed set-up must leave nothing behind that
    // blocks the next one.
    load(m.frame, two_markers());
    EXPECT_EQ(m.run(v), 0);
    EXPECT_EQ(v.get_long("is_found1"), 1);
    EXPECT_EQ(pixel_of(m.out, 55, 75), k_red);
}
