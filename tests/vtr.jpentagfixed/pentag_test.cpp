// The compositor state: set-up and close, the codebook its marker count
// picks, the settings' getters and stored values, chroma clamping,
// overlay status, and counts and indexes kept within the overlay records
// that were set up.
#include "vtr.jpentagfixed/pentag.h"

#include <gtest/gtest.h>

#include <string>

#include "vtr.jpentagfixed/markerlib/ptg5_coding.h"

namespace {

// Takes a plain function pointer, so a lambda passed here may not capture anything; tests that
// need values inside it hand them over in static variables. GoogleTest allows one stdout capture
// at a time, so f must not call said again.
std::string said(void (*f)())
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// Sets the compositor up and closes it after the test (the detector's release prints).
class Compositor : public testing::Test {
protected:
    // Runs even when an ASSERT ends the test early. A compositor left open would make the next
    // test's set-up fail, because vek_pentag_init refuses while pPTG5 is set.
    void TearDown() override { said([] { vek_pentag_close(); }); }
    static int set_up(int count, int width = 64, int height = 48)
    {
        // Static because the lambda below cannot capture; the same holds for args.
        static int result;
        static int args[3];
        args[0] = count;
        args[1] = width;
        args[2] = height;
        said([] { result = vek_pentag_init(args[1], args[2], 4, args[0]); });
        return result;
    }
};

bool reads(int marker)
{
    char code[32];
    unsigned char corrected = 0;
    // True only if the marker survives a round trip through the codebook now in force; a failed
    // encode stops the test before code is decoded.
    return nmspce_ptg5::ptg5_encode(marker, code) == 0 && nmspce_ptg5::ptg5_decode(code, &corrected) == marker;
}

} // namespace

TEST_F(Compositor, GettersBeforeSetUpAndAfterClose)
{
    EXPECT_EQ(vek_pentag_get_antialiasing(), -1);
    EXPECT_EQ(vek_pentag_get_alphablending(), -1);
    vek_pentag_use_alphablending(0);   // nothing to set
    ASSERT_EQ(set_up(30), 0);
    EXPECT_EQ(vek_pentag_get_antialiasing(), 1);
    EXPECT_EQ(vek_pentag_get_alphablending(), 1);
    // A value other than 0 is stored as 1, while the aspect ratio further down is stored as given,
    // even when negative.
    vek_pentag_use_alphablending(5);
    EXPECT_EQ(pPTG5->useAlphablending, 1);
    vek_pentag_use_antialiasing(0);
    EXPECT_EQ(vek_pentag_get_antialiasing(), 0);
    vek_pentag_set_correct_aspect_ratio(-3);
    EXPECT_EQ(pPTG5->correctAspectRatio, -3);
    EXPECT_EQ(imageIn->depth, 3);
    EXPECT_EQ(pPTG5->inputImage, imageIn);
    // This closes ahead of TearDown, which then makes one more call on a compositor that is
    // already gone.
    said([] { vek_pentag_close(); });
    EXPECT_EQ(pPTG5, nullptr);
    EXPECT_EQ(imageIn, nullptr);
    EXPECT_EQ(vek_pentag_get_antialiasing(), -1);
    EXPECT_EQ(vek_pentag_get_alphablending(), -1);
    EXPECT_EQ(said([] { vek_pentag_close(); }), "");   // a second close does nothing
}

TEST_F(Compositor, MarkerCountPicksTheCodebook)
{
    struct Case {
        int count, size;
    };
    // The counts sit on both sides of each codebook limit. A count of 49 no longer fits 48
    // markers, so the 83-marker book is picked: marker 82 reads and marker 83 does not.
    const Case cases[] = {{1, 48}, {30, 48}, {48, 48}, {49, 83}, {83, 83}, {84, 162}, {162, 162}, {163, 210}, {210, 210}};
    for (const Case &c : cases) {
        ASSERT_EQ(set_up(c.count), 0) << c.count;
        EXPECT_TRUE(reads(c.size - 1)) << c.count;
        EXPECT_FALSE(reads(c.size)) << c.count;
        // Starts at a value no count can have, so a getter that writes nothing is noticed.
        int n = -1;
        vek_pentag_get_image_count(&n);
        EXPECT_EQ(n, c.count);
        // Needed before the next case, since a second set-up over an open compositor returns -1.
        said([] { vek_pentag_close(); });
    }
}

TEST_F(Compositor, RefusedSetUps)
{
    struct Case {
        int count;
        const char *said;
    };
    // The two counts lie just outside the accepted range of 1 to 210.
    const Case cases[] = {{0, "vtr.jpentag30: 0 < marker_count && marker_count <= 210\n"},
                          {211, "vtr.jpentag30: 0 < marker_count && marker_count <= 210\n"}};
    for (const Case &c : cases) {
        static int count;
        // Assigned apart from the declaration, because a static's initializer would run on the
        // first pass only and 211 would not be tried.
        count = c.count;
        EXPECT_EQ(said([] { EXPECT_EQ(vek_pentag_init(64, 48, 4, count), -1); }), c.said);
        EXPECT_EQ(pPTG5, nullptr);
    }
    ASSERT_EQ(set_up(2), 0);
    EXPECT_EQ(said([] { EXPECT_EQ(vek_pentag_init(64, 48, 4, 2), -1); }), "vtr.jpentag30: pPTG5 == NULL\n");
}

TEST_F(Compositor, ChromaKeyIsClampedAndSurvivesAClose)
{
    // Called with no compositor set up: the key colour is kept outside pPTG5, which is why it
    // outlives a close.
    vek_pentag_set_chromakey_color(-5, 300, 12, 999);
    EXPECT_EQ(chromaKeyColor[0], 0);
    EXPECT_EQ(chromaKeyColor[1], 255);
    EXPECT_EQ(chromaKeyColor[2], 12);
    EXPECT_EQ(chromaKeyColor[3], 255);
    ASSERT_EQ(set_up(1), 0);
    said([] { vek_pentag_close(); });
    EXPECT_EQ(chromaKeyColor[2], 12);
    // The colour would otherwise carry over into later tests in this process.
    vek_pentag_set_chromakey_color(0, 0, 0, 0);
}

TEST_F(Compositor, OverlayParametersAndStatus)
{
    ASSERT_EQ(set_up(3), 0);
    vek_pentag_set_marker_id(2, 17);
    vek_pentag_set_overlay_image_parameters(2, 1.5f, 2.0f, 3.0f, -4.0f, 5.0f, 320, 200, 1);
    EXPECT_EQ(pPTG5->markerId[2], 17);
    EXPECT_FLOAT_EQ(pPTG5->overlayHeight[2], 1.5f);
    EXPECT_FLOAT_EQ(pPTG5->overlayXScaling[2], 2.0f);
    EXPECT_FLOAT_EQ(pPTG5->overlayYScaling[2], 3.0f);
    EXPECT_FLOAT_EQ(pPTG5->overlayXOffset[2], -4.0f);
    EXPECT_FLOAT_EQ(pPTG5->overlayYOffset[2], 5.0f);
    EXPECT_EQ(pPTG5->imageArray[2]->width, 320);
    EXPECT_EQ(pPTG5->imageArray[2]->height, 200);
    EXPECT_EQ(pPTG5->imageArray[2]->depth, 1);
    EXPECT_EQ(pPTG5->imageArray[2]->colour, 1);   // left as it was

    // Starting from 9, an output left unwritten would show up in the sum.
    int found = 9, x = 9, y = 9, size = 9;
    vek_pentag_get_marker_status(1, &found, &x, &y, &size);
    EXPECT_EQ(found + x + y + size, 0);   // not found: 0, 0, 0, 0
    // Detection results are written straight into the record, so the status getter is tested
    // without running the detector on a frame.
    pPTG5->isDetected[1] = 1;
    pPTG5->xCentre[1] = 40;
    pPTG5->yCentre[1] = 30;
    pPTG5->sizeEstimate[1] = 900;
    vek_pentag_get_marker_status(1, &found, &x, &y, &size);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
    EXPECT_EQ(size, 900);
}

TEST_F(Compositor, CountsAndIndexesStayWithinTheRecordsSetUp)
{
    ASSERT_EQ(set_up(3), 0);
    struct Case {
        void (*call)();
        const char *said;
    };
    // 2000 passes the range check but has no overlay record behind it, so the second check refuses
    // it; 2048 already fails the first. Index 3 is one past the three records set up.
    const Case cases[] = {
        {[] { vek_pentag_set_marker_count(2000); }, "vtr.jpentag30: a->imageArray[count - 1] != NULL\n"},
        {[] { vek_pentag_set_marker_count(2048); }, "vtr.jpentag30: 0 <= count && count < PENTAG_MAX_NUM\n"},
        {[] { vek_pentag_set_marker_id(3, 1); }, "vtr.jpentag30: 0<=marker_index && marker_index < a->markerNum\n"},
        {[] { vek_pentag_set_marker_id(-1, 1); }, "vtr.jpentag30: 0<=marker_index && marker_index < a->markerNum\n"},
        {[] { PenTag_set_marker_id(pPTG5, 5000, 1); },
         "vtr.jpentag30: 0<=marker_index && marker_index < a->markerNum\n"},
        {[] { vek_pentag_set_overlay_image_parameters(3, 0, 0, 0, 0, 0, 8, 8, 4); },
         "vtr.jpentag30: 0<=marker_index && marker_index < a->markerNum\n"},
        {[] { vek_pentag_set_overlay_image_parameters(0, 0, 0, 0, 0, 0, 8, 8, 2); },
         "vtr.jpentag30: imdepth == 1 || imdepth == 3 || imdepth == 4\n"},
        {[] { PenTag_set_marker_id(nullptr, 0, 1); }, "vtr.jpentag30: a != NULL\n"},
    };
    // The cases share one compositor, so the count read afterwards shows that no refused call
    // changed it.
    for (const Case &c : cases)
        EXPECT_EQ(said(c.call), c.said);
    int n = -1;
    vek_pentag_get_image_count(&n);
    EXPECT_EQ(n, 3);
    vek_pentag_set_marker_count(1);   // fewer is fine, and back up to the records set up
    vek_pentag_set_marker_count(3);
    vek_pentag_get_image_count(&n);
    EXPECT_EQ(n, 3);
    // Record 2 must still be usable after the count went down to 1 and up again.
    vek_pentag_set_overlay_image_parameters(2, 0, 0, 0, 0, 0, 8, 8, 4);
    EXPECT_EQ(pPTG5->imageArray[2]->width, 8);
}
