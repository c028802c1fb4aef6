// Image records and their files: constructors and the colour flag, PPM and
// PGM files of every depth checked by netpbm's pamfile and ImageMagick's
// identify, files made by netpbm read back, and malformed or short files
// refused.
#include "vtr.jpentagfixed/image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Scratch {
    std::string path;
    Scratch()
    {
        const char *tmp = getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/image-XXXXXX";
        // mkdtemp rewrites the six X's inside the string's own buffer, so afterwards tmpl holds
        // the name of the folder it made.
        if (mkdtemp(tmpl.data()))
            path = tmpl;
    }
    ~Scratch()
    {
        // The error_code overload reports failure without throwing a filesystem error, which must
        // not escape a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string file(const std::string &name) const { return path + "/" + name; }
};

// A file that cannot be opened reads as an empty string, so a comparison with expected bytes fails
// instead of stopping the run.
std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The temporary stream is flushed and closed when the statement ends, so the bytes can be read
// back straight after the call.
void write_file(const std::string &path, const std::string &bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Only standard output is collected and the exit status is dropped. A tool that is not installed
// therefore gives an empty string, and the caller's check for its text fails.
std::string output_of(const std::string &command)
{
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char chunk[512];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, p)) > 0)
        out.append(chunk, n);
    pclose(p);
    return out;
}

// A 3 x 2 heap record of depth d whose byte k is k * 10 + 1.
image *sample(int depth)
{
    image *im = static_cast<image *>(calloc(1, sizeof(image)));
    image_create(im, 3, 2, depth);
    // The largest value, at depth 4, is 23 * 10 + 1 = 231, so no byte wraps and each one tells its
    // own position.
    for (int k = 0; k < 6 * depth; ++k)
        im->data[k] = static_cast<unsigned char>(k * 10 + 1);
    return im;
}

// unique_ptr does not call its deleter for a null pointer, so a failed read can be held in an
// Owned too.
struct Deleter {
    void operator()(image *im) const { image_delete(im); }
};
using Owned = std::unique_ptr<image, Deleter>;

} // namespace

TEST(Image, ConstructorsSetTheColourFlag)
{
    for (int depth : {1, 3, 4}) {
        Owned im(sample(depth));
        EXPECT_EQ(im->colour, depth != 1);
        EXPECT_EQ(im->width, 3);
        EXPECT_EQ(im->height, 2);
    }
    // A height set beforehand shows that the one-argument form leaves that field alone while it
    // sets the colour flag to 1.
    Owned bare(static_cast<image *>(calloc(1, sizeof(image))));
    bare->height = 9;
    EXPECT_EQ(image_create(bare.get()), bare.get());
    EXPECT_EQ(bare->colour, 1);
    EXPECT_EQ(bare->data, nullptr);
    EXPECT_EQ(bare->height, 9);
    // 100000 * 100000 * 4 is 40,000,000,000 bytes, more than 32 bits can count. The record must
    // end with null data and one message on stderr.
    Owned huge(static_cast<image *>(calloc(1, sizeof(image))));
    testing::internal::CaptureStderr();
    image_create_blank(huge.get(), 100000, 100000, 4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot allocate memory.\n");
    EXPECT_EQ(huge->data, nullptr);
}

TEST(Image, WritersConvertByDepth)
{
    Scratch dir;
    struct Case {
        int depth;
        std::string ppm, pgm;   // pixel bytes after the header
    };
    // In the PPM bytes, depth 1 repeats each grey three times, depth 3 is copied as it stands, and
    // depth 4 loses the leading alpha: 1, 11, 21, 31 becomes 11, 21, 31. The PGM byte is the
    // middle colour, 21 in that pixel, which with these evenly spaced samples is also the mean of
    // the three.
    const Case cases[] = {
        {1, std::string("\x01\x01\x01\x0b\x0b\x0b\x15\x15\x15\x1f\x1f\x1f\x29\x29\x29\x33\x33\x33", 18),
         std::string("\x01\x0b\x15\x1f\x29\x33", 6)},
        {3, std::string("\x01\x0b\x15\x1f\x29\x33\x3d\x47\x51\x5b\x65\x6f\x79\x83\x8d\x97\xa1\xab", 18),
         std::string("\x0b\x29\x47\x65\x83\xa1", 6)},
        {4, std::string("\x0b\x15\x1f\x33\x3d\x47\x5b\x65\x6f\x83\x8d\x97\xab\xb5\xbf\xd3\xdd\xe7", 18),
         std::string("\x15\x3d\x65\x8d\xb5\xdd", 6)},
    };
    for (const Case &c : cases) {
        Owned im(sample(c.depth));
        const std::string ppm = dir.file("d" + std::to_string(c.depth) + ".ppm");
        const std::string pgm = dir.file("d" + std::to_string(c.depth) + ".pgm");
        ASSERT_EQ(write_ppm(im.get(), ppm.c_str()), 0);
        ASSERT_EQ(write_pgm(im.get(), pgm.c_str()), 0);
        EXPECT_EQ(read_file(ppm), "P6\n3 2\n255\n" + c.ppm) << "depth " << c.depth;
        EXPECT_EQ(read_file(pgm), "P5\n3 2\n255\n" + c.pgm) << "depth " << c.depth;
        // pamfile's line has more in it than this description, so it is searched; identify prints
        // just the given format, with no newline, so it is compared whole.
        EXPECT_NE(output_of("pamfile " + ppm).find("PPM raw, 3 by 2  maxval 255"), std::string::npos);
        EXPECT_NE(output_of("pamfile " + pgm).find("PGM raw, 3 by 2  maxval 255"), std::string::npos);
        EXPECT_EQ(output_of("identify -format '%m %w %h' " + ppm), "PPM 3 2");
        EXPECT_EQ(output_of("identify -format '%m %w %h' " + pgm), "PGM 3 2");
    }
    // Three depths with one PPM and one PGM each make the six entries.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 6);   // no temporary left
}

TEST(Image, WritersOfEmptyImagesAndUnwritableFiles)
{
    Scratch dir;
    // Height comes before width here, as the "4 0" size line below confirms. With no rows the null
    // data is acceptable, and the header alone is written.
    image empty{0, 4, 3, nullptr, 1};
    ASSERT_EQ(write_ppm(&empty, dir.file("e.ppm").c_str()), 0);
    EXPECT_EQ(read_file(dir.file("e.ppm")), "P6\n4 0\n255\n");
    Owned im(sample(3));
    testing::internal::CaptureStderr();
    // The folder "missing" is never created, so each writer fails to open its file, returns
    // nonzero and prints one line.
    EXPECT_NE(write_ppm(im.get(), dir.file("missing/x.ppm").c_str()), 0);
    EXPECT_NE(write_pgm(im.get(), dir.file("missing/x.pgm").c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failed to open file for window dump\nFailed to open file for window dump\n");
}

TEST(Image, ReadsNetpbmFilesAsAlphaAndColour)
{
    Scratch dir;
    const std::string made = dir.file("made.ppm");
    // The colour parts are hexadecimal, hence the bytes 10, 20, 30 after an alpha of ff in every
    // pixel below.
    ASSERT_EQ(system(("ppmmake rgb:10/20/30 5 3 > " + made).c_str()), 0);
    Owned im(read_ppm(made.c_str()));
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(im->width, 5);
    EXPECT_EQ(im->height, 3);
    EXPECT_EQ(im->depth, 4);
    EXPECT_EQ(im->colour, 1);
    for (int p = 0; p < 15; ++p)
        EXPECT_EQ(std::string(reinterpret_cast<char *>(im->data) + 4 * p, 4), "\xff\x10\x20\x30") << p;
    // Comments before the size line, any maximum value, and a round trip through write_ppm.
    write_file(dir.file("c.ppm"), std::string("P6\n# one\n# two\n2 1\n7\n") + "\x01\x02\x03\x04\x05\x06");
    // Samples are not scaled from the file's maximum of 7: a 6 stays 6, even though the file
    // written back declares 255.
    Owned commented(read_ppm(dir.file("c.ppm").c_str()));
    ASSERT_NE(commented, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(commented->data), 8), "\xff\x01\x02\x03\xff\x04\x05\x06");
    ASSERT_EQ(write_ppm(commented.get(), dir.file("back.ppm").c_str()), 0);
    // The length 17 is 11 header bytes plus two pixels of three bytes.
    EXPECT_EQ(read_file(dir.file("back.ppm")), std::string("P6\n2 1\n255\n\x01\x02\x03\x04\x05\x06", 17));
}

TEST(Image, MalformedFilesAreRefused)
{
    Scratch dir;
    // Twelve bytes are exactly what a 2 x 2 image needs, so the 2 x 2 cases that carry them all
    // can be refused only for their header; "short data" lacks just the last one.
    const std::string pixels(12, '\x40');
    struct Case {
        const char *name;
        std::string bytes;
    };
    const Case cases[] = {
        {"carriage return", "P6\r\n2 2\n255\n" + pixels},
        {"blank after magic", "P6 2 2\n255\n" + pixels},
        {"P5 magic", "P5\n2 2\n255\n" + pixels},
        {"comment after size", "P6\n2 2\n# late\n255\n" + pixels},
        {"zero width", "P6\n0 2\n255\n"},
        {"negative height", "P6\n2 -2\n255\n" + pixels},
        {"huge", "P6\n100000 100000\n255\n" + pixels},
        {"no maximum", "P6\n2 2\n"},
        {"short data", "P6\n2 2\n255\n" + pixels.substr(0, 11)},
        {"empty", ""},
    };
    for (const Case &c : cases) {
        // One path serves all the cases, since opening it for writing truncates what the case
        // before left.
        const std::string path = dir.file("bad.ppm");
        write_file(path, c.bytes);
        testing::internal::CaptureStdout();
        image *im = read_ppm(path.c_str());
        // The capture is collected before any check, because googletest allows only one stdout
        // capture at a time.
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(im, nullptr) << c.name;
        EXPECT_EQ(out, path + " Not a PPM file\n") << c.name;
        image_delete(im);
    }
    testing::internal::CaptureStdout();
    // A file that cannot be opened also gives null but prints nothing on stdout, unlike one that
    // opens and is refused.
    EXPECT_EQ(read_ppm(dir.file("absent.ppm").c_str()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
