// The picture importer over movies and stills that ffmpeg and ImageMagick
// make for the tests: sizes, frames at times against what ffmpeg itself
// extracts, the scale modes, the alpha rule, files of collectives through
// their temporary copies, and the refusals.
#include "jpatcherlib/graphics/images/qtimage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "collective_file.h"
#include "command_output.h"
#include "core/files/paths/path.h"
#include "core/files/paths/path_file.h"
#include "core/kernel/memory/sysmem.h"
#include "jpatcherlib/graphics/images/qtimage_internal.h"
#include "open_collective.h"
#include "test_folder.h"

namespace {

// Relies on the shell's command -v, which exits with 0 only when it finds the tool.
bool have(const char *tool)
{
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// True when the command exits with 0. Its output is discarded, so a failure shows only in the
// result.
bool run(const std::string &command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The temporary stream closes at the end of the statement, so the bytes are on file when the
// function returns.
void write_file(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, not an error.
std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The media every test reads, made once per run: testsrc2 at 320 x 240,
// 25 frames a second, 2 s, as MP4 (H.264) and AVI (MPEG-4 part 2).
class Media : public TestFolder {
protected:
    // GoogleTest runs this once before the first test of the suite, so the slow encoding is not
    // repeated. HOME must be set, because a std::string cannot be built from a null pointer.
    static void SetUpTestSuite()
    {
        s_folder = std::string(getenv("HOME")) + "/qtimage-media";
        std::filesystem::create_directories(s_folder);
        // Leaves s_ready false, which makes SetUp skip each test of the suite.
        if (!have("ffmpeg"))
            return;
        // Options for the encoder and the output file are appended to this. The -y lets ffmpeg
        // overwrite clips left by an earlier run, where it would otherwise ask.
        const std::string src = "ffmpeg -y -loglevel error -f lavfi -i testsrc2=size=320x240:rate=25:duration=2 ";
        // Ready only if both clips were made, since several tests read each of them.
        s_ready = run(src + "-c:v libx264 -pix_fmt yuv420p '" + s_folder + "/clip.mp4'")
                  && run(src + "-c:v mpeg4 -q:v 2 '" + s_folder + "/clip.avi'");
        char name[MAX_FILENAME_CHARS];
        path_frompathname(s_folder.c_str(), &s_path, name);
    }
    void SetUp() override
    {
        // The base class prepares the folder first. A skip raised in SetUp keeps the test body
        // from running.
        TestFolder::SetUp();
        if (!s_ready)
            GTEST_SKIP() << "ffmpeg is not installed (scripts/install-deps.sh installs it)";
    }

    // ffmpeg's own frame at the time, as bytes red, green, blue.
    static std::string ffmpeg_frame(const std::string &file, double seconds, const std::string &filter = "")
    {
        char ss[32];
        snprintf(ss, sizeof ss, "%.3f", seconds);
        // The seek stands before the input, so ffmpeg jumps to the time and then writes one raw
        // frame to its standard output. Unfiltered that is 320 * 240 * 3 = 230400 bytes. A filter
        // that scales changes the size, and psnr checks it.
        return command_output("ffmpeg -loglevel error -ss " + std::string(ss) + " -i '" + s_folder + "/" + file
                              + "' -frames:v 1 " + filter + " -f rawvideo -pix_fmt rgb24 -");
    }

    // Static because SetUpTestSuite fills them before any test object exists and all tests of the
    // suite share them.
    static std::string s_folder;
    static short s_path;
    static bool s_ready;
};

std::string Media::s_folder;
short Media::s_path = 0;
bool Media::s_ready = false;

// A world freed when it goes.
struct World {
    t_sketch_native_image *image = nullptr;
    // Also runs after an open that failed, when the image is still null. A test that puts its own
    // image here hands over its release as well.
    ~World() { sketch_native_image_free(image); }
    long width() const { return sketch_native_image_getwidth(image); }
    long height() const { return sketch_native_image_getheight(image); }
    const unsigned char *at(long x, long y) const
    {
        // Steps by the row stride in bytes rather than by 4 * width, because rows may be padded.
        return (const unsigned char *)sketch_native_image_getdata(image) + y * sketch_native_image_getrowstride(image)
               + 4 * x;
    }
};

// Owns one set of import options, so that a test which stops at a failed ASSERT still frees it.
struct Options {
    t_qti_extra *x = qti_extra_new();
    ~Options() { qti_extra_free(x); }
};

// Peak signal to noise of the world (bytes in the format) against rgb24 bytes.
double psnr(const World &w, const std::string &rgb, bool alpha_first)
{
    // A size mismatch gives 0 decibels, which fails each threshold used here and avoids reading
    // past the end of the string.
    if ((long)rgb.size() != w.width() * w.height() * 3)
        return 0;
    double sum = 0;
    for (long y = 0; y < w.height(); y++)
        for (long x = 0; x < w.width(); x++) {
            const unsigned char *p = w.at(x, y);
            // Picks red, green and blue out of the pixel. With alpha first they are bytes 1, 2, 3;
            // otherwise the order is blue, green, red, alpha and they are bytes 2, 1, 0.
            int mine[3] = {alpha_first ? p[1] : p[2], alpha_first ? p[2] : p[1], alpha_first ? p[3] : p[0]};
            for (int c = 0; c < 3; c++) {
                // The cast matters where char is signed: a byte of 200 would otherwise count as
                // -56.
                double d = mine[c] - (unsigned char)rgb[(size_t)(y * w.width() + x) * 3 + c];
                sum += d * d;
            }
        }
    double mse = sum / (w.width() * w.height() * 3.0);
    // Identical pictures have no error to divide by, so they get a fixed 99. An error of 1 in
    // every component gives about 48 decibels, and the 40 asked for below allows a mean square
    // error of about 6.5.
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace

TEST(QtiExtra, DefaultsAndTheAccessorsRefusals)
{
    Options o;
    ASSERT_NE(o.x, nullptr);
    // The variables start at values that are not the defaults, so a getter that returns 0 without
    // writing anything is caught.
    long v = -5;
    double ms = -5;
    int32_t m[9];
    Rect r{1, 2, 3, 4};
    EXPECT_EQ(qti_extra_scalemode_get(o.x, &v), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(qti_extra_pixelformat_get(o.x, &v), 0);
    EXPECT_EQ(v, 32);
    EXPECT_EQ(qti_extra_flags_get(o.x, &v), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(qti_extra_time_get(o.x, &ms), 0);
    EXPECT_EQ(ms, 0);
    EXPECT_EQ(qti_extra_rect_get(o.x, &r), 0);
    EXPECT_TRUE(r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0);
    EXPECT_EQ(qti_extra_matrix_get(o.x, m), 0);
    // Row by row, with the first two columns in 16.16 fixed point, where 0x10000 is 1.0. The last
    // column is 2.30, where 0x40000000 is 1.0.
    const int32_t identity[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
    EXPECT_TRUE(std::equal(m, m + 9, identity));

    // The refused value must not be stored: the getter still reports 32 afterwards.
    EXPECT_EQ(qti_extra_pixelformat_set(o.x, 0), -1) << "format 0 is refused";
    EXPECT_EQ(qti_extra_pixelformat_get(o.x, &v), 0);
    EXPECT_EQ(v, 32);
    EXPECT_EQ(qti_extra_pixelformat_set(o.x, QTI_PIXELFORMAT_BGRA), 0);
    EXPECT_EQ(qti_extra_time_set(o.x, 1520.5), 0);
    EXPECT_EQ(qti_extra_time_get(o.x, &ms), 0);
    EXPECT_EQ(ms, 1520.5);

    // Null options or a null argument: -1 from every accessor.
    EXPECT_EQ(qti_extra_scalemode_get(nullptr, &v), -1);
    EXPECT_EQ(qti_extra_scalemode_get(o.x, nullptr), -1);
    EXPECT_EQ(qti_extra_scalemode_set(nullptr, 1), -1);
    EXPECT_EQ(qti_extra_matrix_get(o.x, nullptr), -1);
    EXPECT_EQ(qti_extra_matrix_set(nullptr, identity), -1);
    EXPECT_EQ(qti_extra_rect_get(nullptr, &r), -1);
    EXPECT_EQ(qti_extra_rect_set(o.x, nullptr), -1);
    EXPECT_EQ(qti_extra_time_get(o.x, nullptr), -1);
    EXPECT_EQ(qti_extra_time_set(nullptr, 1), -1);
    EXPECT_EQ(qti_extra_flags_get(nullptr, &v), -1);
    EXPECT_EQ(qti_extra_flags_set(nullptr, 1), -1);
    EXPECT_EQ(qti_extra_pixelformat_get(o.x, nullptr), -1);
    EXPECT_EQ(qti_extra_pixelformat_set(nullptr, 32), -1);
    qti_extra_free(nullptr);
}

TEST_F(Media, MoviesGiveTheirNaturalBoxAndFramesAsFfmpegExtractsThem)
{
    EXPECT_EQ(qtimage_init(), 1);
    // Times outside the movie are clamped. Two seconds at 25 frames a second are 50 frames, the
    // last at 49 / 25 = 1.96 s, so 5000 ms shows that one and -10 ms shows the first. 1520 ms is
    // exactly frame 38.
    struct Case {
        double ms;
        double ffmpeg_seconds;   // where ffmpeg finds the same frame
    } cases[] = {{0, 0}, {1000, 1.0}, {1520, 1.52}, {5000, 1.96} /* the last */, {-10, 0} /* the first */};
    for (const char *file : {"clip.mp4", "clip.avi"}) {
        // Starts at -1 so that the zeros for top and left have to be written by the call.
        Rect r{-1, -1, -1, -1};
        ASSERT_EQ(qtimage_getrect(file, s_path, &r), 0) << file;
        EXPECT_TRUE(r.top == 0 && r.left == 0 && r.bottom == 240 && r.right == 320) << file;
        for (const Case &c : cases) {
            // Extracted once for each time and used for both byte orders, which differ only in
            // where psnr looks for the colours.
            const std::string expected = ffmpeg_frame(file, c.ffmpeg_seconds);
            for (long format : {QTI_PIXELFORMAT_ARGB, QTI_PIXELFORMAT_BGRA}) {
                Options o;
                qti_extra_time_set(o.x, c.ms);
                qti_extra_pixelformat_set(o.x, format);
                // The image starts out null, so the call makes a world of the movie's own size,
                // which the destructor frees.
                World w;
                ASSERT_EQ(qtimage_open(file, s_path, &w.image, o.x), 0) << file << " at " << c.ms;
                ASSERT_EQ(w.width(), 320);
                ASSERT_EQ(w.height(), 240);
                double db = psnr(w, expected, format == QTI_PIXELFORMAT_ARGB);
                EXPECT_GE(db, 40.0) << file << " at " << c.ms << " ms, format " << format;
                // An opaque movie: every alpha byte 255, first or last by the format.
                int pos = format == QTI_PIXELFORMAT_ARGB ? 0 : 3;
                EXPECT_EQ(w.at(0, 0)[pos], 255);
                EXPECT_EQ(w.at(319, 239)[pos], 255);
            }
        }
    }
}

TEST_F(Media, ScaleModesFitTheRectangleTheCallersWorldOrTheMatrix)
{
    {
        Options o;
        qti_extra_scalemode_set(o.x, QTI_SCALEMODE_RECT);
        // A Rect is top, left, bottom, right, so this one is 160 wide and 120 high.
        Rect r{0, 0, 120, 160};
        qti_extra_rect_set(o.x, &r);
        qti_extra_time_set(o.x, 1000);
        qti_extra_pixelformat_set(o.x, QTI_PIXELFORMAT_BGRA);
        World w;
        ASSERT_EQ(qtimage_open("clip.mp4", s_path, &w.image, o.x), 0);
        EXPECT_EQ(w.width(), 160);
        EXPECT_EQ(w.height(), 120);
        // The threshold is lower than for unscaled frames because two different scalers are
        // compared.
        EXPECT_GE(psnr(w, ffmpeg_frame("clip.mp4", 1.0, "-vf scale=160:120"), false), 30.0);
    }
    {
        // Into the caller's own world, which stays the caller's.
        Options o;
        qti_extra_scalemode_set(o.x, QTI_SCALEMODE_WORLD);
        World w;
        // At 2 to 1 this is not the movie's 4 to 3 shape, so the frame has to be stretched to fill
        // it.
        w.image = sketch_native_image_new(100, 50);
        // Marks each pixel with colours 1, 2, 3, which the loop below looks for in bytes 1 to 3,
        // where the default format with alpha first keeps them.
        sketch_native_image_clearchar(w.image, 1, 2, 3, 4);
        t_sketch_native_image *given = w.image;
        ASSERT_EQ(qtimage_open("clip.mp4", s_path, &w.image, o.x), 0);
        // The pointer must be the same, since replacing it would leave the caller's world without
        // an owner.
        EXPECT_EQ(w.image, given);
        int untouched = 0;
        for (long y = 0; y < 50; y++)
            for (long x = 0; x < 100; x++)
                untouched += w.at(x, y)[1] == 1 && w.at(x, y)[2] == 2 && w.at(x, y)[3] == 3;
        EXPECT_EQ(untouched, 0) << "the frame fills the whole world";
    }
    {
        // The matrix at half size: 16.16 scale factors 0.5.
        Options o;
        qti_extra_scalemode_set(o.x, QTI_SCALEMODE_MATRIX);
        // 0x8000 / 0x10000 is 0.5, so 320 by 240 becomes 160 by 120. No rectangle is set: the size
        // follows from the matrix.
        const int32_t half[9] = {0x8000, 0, 0, 0, 0x8000, 0, 0, 0, 0x40000000};
        qti_extra_matrix_set(o.x, half);
        World w;
        ASSERT_EQ(qtimage_open("clip.avi", s_path, &w.image, o.x), 0);
        EXPECT_EQ(w.width(), 160);
        EXPECT_EQ(w.height(), 120);
        // Sampled at the pixels' centres, so the sharp edges of the pattern differ from ffmpeg's wider filter.
        EXPECT_GE(psnr(w, ffmpeg_frame("clip.avi", 0, "-vf scale=160:120:flags=bilinear"), true), 20.0);
    }
}

TEST_F(Media, StillsKeepTheirAlphaInTheFormatsPlace)
{
    if (!have("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    // The PNG32 and PNG24 prefixes make ImageMagick write the file with and without an alpha
    // channel, whatever the colour would suggest.
    ASSERT_TRUE(run("convert -size 4x2 'xc:rgba(255,0,0,0.5)' PNG32:'" + root + "/half.png'"));
    ASSERT_TRUE(run("convert -size 4x2 'xc:rgb(0,0,255)' PNG24:'" + root + "/opaque.png'"));
    // Colours are not premultiplied: red stays 255 at alpha 128. The opaque blue picture gives the
    // same four bytes in both formats, because alpha and blue are both 255 and swap ends.
    struct Case {
        const char *file;
        long format;
        unsigned char expected[4];
    } cases[] = {
        {"half.png", QTI_PIXELFORMAT_ARGB, {128, 255, 0, 0}},
        {"half.png", QTI_PIXELFORMAT_BGRA, {0, 0, 255, 128}},
        {"opaque.png", QTI_PIXELFORMAT_ARGB, {255, 0, 0, 255}},
        {"opaque.png", QTI_PIXELFORMAT_BGRA, {255, 0, 0, 255}},
    };
    for (const Case &c : cases) {
        Options o;
        qti_extra_pixelformat_set(o.x, c.format);
        World w;
        ASSERT_EQ(qtimage_open(c.file, rootid, &w.image, o.x), 0) << c.file;
        EXPECT_EQ(w.width(), 4);
        EXPECT_EQ(w.height(), 2);
        // Checks the last pixel of the last row, which a wrong row stride or size would miss. One
        // step of tolerance covers the rounding of 0.5 to 127 or 128.
        for (int i = 0; i < 4; i++)
            EXPECT_NEAR(w.at(3, 1)[i], c.expected[i], 1) << c.file << " format " << c.format << " byte " << i;
        Rect r{};
        EXPECT_EQ(qtimage_getrect(c.file, rootid, &r), 0);
        EXPECT_TRUE(r.bottom == 2 && r.right == 4);
    }
}

TEST_F(Media, FailuresGiveNoWorldAndLeaveTheCallersAlone)
{
    write_file(root + "/notes.txt", "not a picture, not a movie");
    // A movie whose frames are wider than 16384 pixels: refused before decoding.
    ASSERT_TRUE(run("ffmpeg -y -loglevel error -f lavfi -i color=size=16400x8:rate=1:duration=1 -c:v ffv1 '" + root
                    + "/wide.mkv'"));
    // Three kinds of failure: no file, a file that is no picture, and a picture that is too wide,
    // 16400 against 16384. Null options are accepted, so these calls fail because of the file
    // alone.
    for (const char *file : {"missing.mp4", "notes.txt", "wide.mkv"}) {
        World w;
        EXPECT_NE(qtimage_open(file, rootid, &w.image, nullptr), 0) << file;
        EXPECT_EQ(w.image, nullptr) << file;
        Rect r{};
        EXPECT_NE(qtimage_getrect(file, rootid, &r), 0) << file;
    }
    World given;
    given.image = sketch_native_image_new(8, 8);
    t_sketch_native_image *mine = given.image;
    // Leaves the scale mode at its default, and the world passed in must still survive the
    // failure.
    EXPECT_NE(qtimage_open("notes.txt", rootid, &given.image, nullptr), 0);
    EXPECT_EQ(given.image, mine) << "the caller's world is never freed";
    EXPECT_EQ(qtimage_open("clip.mp4", s_path, nullptr, nullptr), -1);
    Options o;
    // The setter takes 24, as only 0 is refused there, so it is the open that turns the format
    // down. Had the setter kept 32, the open would succeed.
    qti_extra_pixelformat_set(o.x, 24);
    World w;
    EXPECT_EQ(qtimage_open("clip.mp4", s_path, &w.image, o.x), -1) << "only the two 32-bit layouts are made";
    EXPECT_EQ(w.image, nullptr);
}

namespace {

// Converts the library's temporary folder to the slash style that std::filesystem and the shell
// commands here can use.
std::string temp_folder()
{
    char name[MAX_PATH_CHARS];
    path_topathname(path_tempfolder(), "", name);
    char native[MAX_PATH_CHARS];
    path_nameconform(name, native, PATH_STYLE_SLASH, PATH_TYPE_BOOT);
    return native;
}

std::vector<std::string> items(const std::string &folder)
{
    std::vector<std::string> out;
    for (const auto &e : std::filesystem::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    // A directory iterator promises no order, so the names are sorted to let two listings be
    // compared directly.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST_F(Media, MoviesInCollectivesGoThroughTemporaryCopiesThatAreRemoved)
{
    std::string movie = read_file(s_folder + "/clip.mp4");
    write_collective(root + "/movies.znf", {{"clip.mp4", FOURCC('M', 'o', 'o', 'V'), movie}});
    OpenCollective coll("movies.znf", rootid);
    ASSERT_NE(coll, nullptr);
    // The open collective's volume stands in for a path id, so the same qtimage calls find the
    // clip inside it. The collective has to stay open while they run.
    short vol = xpcoll_getvol(coll);
    std::string temp = temp_folder();
    // Other files may already be in the temporary folder, so the test compares listings before and
    // after instead of expecting it to be empty.
    std::vector<std::string> before = items(temp);

    Rect r{};
    ASSERT_EQ(qtimage_getrect("clip.mp4", vol, &r), 0);
    EXPECT_TRUE(r.bottom == 240 && r.right == 320);
    EXPECT_EQ(items(temp), before) << "the copy is gone after the call";

    World w;
    ASSERT_EQ(qtimage_open("clip.mp4", vol, &w.image, nullptr), 0);
    EXPECT_EQ(w.width(), 320);
    EXPECT_EQ(items(temp), before);

    // A name someone else holds is left alone: the copy takes the next number.
    write_file(temp + "/mtf_1-tmp.mp4", "theirs");
    ASSERT_EQ(qtimage_getrect("clip.mp4", vol, &r), 0);
    EXPECT_EQ(read_file(temp + "/mtf_1-tmp.mp4"), "theirs");
    // The planted file goes first, so that a listing equal to the earlier one proves the numbered
    // copy was removed as well.
    std::filesystem::remove(temp + "/mtf_1-tmp.mp4");
    EXPECT_EQ(items(temp), before);
}

// Expects the mtf_1 and mtf_2 names to be free at the start, so files left over by another test
// would shift the numbers.
TEST_F(Media, Handle2TempfileNumbersPastTakenNamesAndHeadsPictures)
{
    std::string temp = temp_folder();
    t_handle h = sysmem_newhandle(5);
    std::memcpy(*h, "bytes", 5);
    t_tempfile first{}, second{}, picture{};
    // The extension comes from the given name, while the rest is made up from the first free
    // number.
    ASSERT_EQ(handle2tempfile(&first, FOURCC('M', 'o', 'o', 'V'), h, "movie.mp4"), 0);
    EXPECT_STREQ(first.tf_name, "mtf_1-tmp.mp4");
    ASSERT_EQ(handle2tempfile(&second, FOURCC('M', 'o', 'o', 'V'), h, "other.mp4"), 0);
    EXPECT_STREQ(second.tf_name, "mtf_2-tmp.mp4") << "mtf_1 is taken and stays as it was";
    EXPECT_EQ(read_file(temp + "/mtf_1-tmp.mp4"), "bytes");
    // Without a name there is no extension, so number 1 is free again: mtf_1-tmp and mtf_1-tmp.mp4
    // are different names.
    ASSERT_EQ(handle2tempfile(&picture, FOURCC('P', 'I', 'C', 'T'), h, nullptr), 0);
    EXPECT_STREQ(picture.tf_name, "mtf_1-tmp");
    // A PICT file starts with a 512-byte header that the picture data in memory lacks, so zeros
    // are written ahead of the 5 bytes. The movies above get no such header.
    EXPECT_EQ(read_file(temp + "/mtf_1-tmp"), std::string(512, '\0') + "bytes");
    EXPECT_TRUE(run("cmp -n 512 '" + temp + "/mtf_1-tmp' /dev/zero"));
    // Only the owner may read or write the copy, and no other permission bit may be set.
    EXPECT_EQ(std::filesystem::status(temp + "/mtf_2-tmp.mp4").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // These copies stay until the caller deletes them, unlike those made inside qtimage_getrect
    // and qtimage_open.
    for (t_tempfile *t : {&first, &second, &picture})
        path_deletefile(t->tf_name, t->tf_path);
    // The handle served three files and is still the caller's to free.
    sysmem_freehandle(h);
    EXPECT_EQ(handle2tempfile(nullptr, 0, nullptr, nullptr), -1);
}
