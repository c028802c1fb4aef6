// Image files: PNG and JPEG written and read back (PNG files checked by
// pngcheck), every offered file type opened (small files made here), the
// shared cache of file images, bundle resources, and the console lines of
// files that cannot be read.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "console_capture.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/path.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/symbol.h"
#include "core/files/collectives/xpcoll.h"
#include "core/kernel/objects/object.h"
#include "../graphics_fixture.h"
#include "jpatcherlib/graphics/images/jsvg.h"
#include "open_collective.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"
#include "test_folder.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Low byte first, as BMP, Targa and a TIFF marked "II" store their numbers: 0x1234 becomes 34 12.
// Building it by shifts keeps the bytes the same whatever the host's byte order.
void put16(Bytes &b, unsigned v)
{
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}

// The low half goes first, so 70 becomes 46 00 00 00. Bits above the 32nd are dropped, which
// matters where unsigned long has 64.
void put32(Bytes &b, unsigned long v)
{
    put16(b, v & 0xFFFF);
    put16(b, (v >> 16) & 0xFFFF);
}

// Every picture below holds k_quad.

// A 24-bit BMP, rows from the bottom, each padded to four bytes.
Bytes bmp_quad()
{
    Bytes b = {'B', 'M'};
    // The file size: 14 bytes of file header and 40 of picture header make 54, where the pixels
    // start, and two rows of 8 bytes make 16.
    put32(b, 54 + 16);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, 2);
    put32(b, 2);
    put16(b, 1);
    put16(b, 24);
    // Six header fields remain. The second is the size of the pixel data, 16 bytes; 0 in the
    // others means no compression, no stated resolution and no palette.
    for (int i = 0; i < 6; i++)
        put32(b, i == 1 ? 16 : 0);
    // A positive height says that the rows are stored from the bottom, so the picture's lower row
    // is written first. Within a pixel the order is blue, green, red.
    for (int y = 1; y >= 0; y--) {
        for (int x = 0; x < 2; x++)
            b.insert(b.end(), {(unsigned char)k_quad[y][x].b, (unsigned char)k_quad[y][x].g, (unsigned char)k_quad[y][x].r});
        // Two pixels take 6 bytes; two more bring the row to 8, a multiple of four.
        b.insert(b.end(), {0, 0});
    }
    return b;
}

// An uncompressed 32-bit Targa picture, rows from the top.
Bytes tga_quad()
{
    // The 2 marks uncompressed true colour, and the zeros say that there is no identification text
    // and no colour map.
    Bytes b = {0, 0, 2, 0, 0, 0, 0, 0};
    put16(b, 0);
    put16(b, 0);
    put16(b, 2);
    put16(b, 2);
    // 32 bits a pixel, then a descriptor: 0x20 puts the first row at the top and 8 counts the
    // alpha bits. Without the 0x20 a reader would turn the picture upside down.
    b.insert(b.end(), {32, 0x28});
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 2; x++)
            b.insert(b.end(), {(unsigned char)k_quad[y][x].b, (unsigned char)k_quad[y][x].g,
                               (unsigned char)k_quad[y][x].r, 255});
    return b;
}

// An uncompressed RGB TIFF in one strip.
Bytes tiff_quad()
{
    Bytes b = {'I', 'I', 42, 0};
    put32(b, 8);
    struct Entry {
        unsigned tag, type;
        unsigned long count, value;
    };
    // The directory starts at byte 8 and holds a 2-byte count, ten entries of 12 bytes and a
    // 4-byte link, so the bit depths stand at 8 + 2 + 120 + 4 = 134 and the pixels 6 bytes later
    // at 140. Changing the number of entries means changing the 10 here and in the count below.
    const unsigned long bits_at = 8 + 2 + 10 * 12 + 4, pixels_at = bits_at + 6;
    // TIFF wants the entries in ascending order of tag. An entry has room for four bytes of value;
    // the three 16-bit depths of tag 258 need six, so that entry holds their offset instead.
    const Entry entries[] = {{256, 3, 1, 2},     {257, 3, 1, 2},         {258, 3, 3, bits_at}, {259, 3, 1, 1},
                             {262, 3, 1, 2},     {273, 4, 1, pixels_at}, {277, 3, 1, 3},       {278, 3, 1, 2},
                             {279, 4, 1, 12},    {284, 3, 1, 1}};
    put16(b, 10);
    for (const Entry &e : entries) {
        put16(b, e.tag);
        put16(b, e.type);
        put32(b, e.count);
        // Type 3 values are only 16 bits wide, but writing them as 32 is right in this byte order:
        // the value comes first and the two bytes after it are padding.
        put32(b, e.value);
    }
    // A link of 0 ends the list of directories.
    put32(b, 0);
    for (int i = 0; i < 3; i++)
        put16(b, 8);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 2; x++)
            b.insert(b.end(), {(unsigned char)k_quad[y][x].r, (unsigned char)k_quad[y][x].g, (unsigned char)k_quad[y][x].b});
    return b;
}

// A one-pixel GIF whose pixel is red.
Bytes gif_red()
{
    return {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0,
            1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B};
}

// At 2 x 2 each unit square covers exactly one pixel, so no edge is blended and the colours can be
// compared without tolerance.
std::string svg_quad()
{
    return "<svg xmlns='http://www.w3.org/2000/svg' width='2' height='2'>"
           "<rect width='1' height='1' fill='#f00'/><rect x='1' width='1' height='1' fill='#0f0'/>"
           "<rect y='1' width='1' height='1' fill='#00f'/><rect x='1' y='1' width='1' height='1' fill='#fff'/>"
           "</svg>";
}

// The stream is a temporary that closes at the end of the statement, so the file is complete when
// a test goes on to read it.
void write_file(const std::string &path, const Bytes &bytes)
{
    std::ofstream(path, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

// The text is copied by its length, so zero bytes inside it reach the file, as the damaged PNG
// below needs.
void write_file(const std::string &path, const std::string &text)
{
    write_file(path, Bytes(text.begin(), text.end()));
}

Bytes read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Names that begin with a dot are left out, "." and ".." among them. The rest are sorted because
// readdir promises no order. A folder that cannot be opened gives an empty list.
std::vector<std::string> folder_items(const std::string &folder)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(folder.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The tolerance applies to the colours only; alpha must be exactly 255. A null surface ends this
// function but not the test that called it, so a caller that goes on to use the surface has to
// check it again.
void expect_quad(t_jsurface *s, const char *what, int tolerance = 0)
{
    ASSERT_NE(s, nullptr) << what;
    EXPECT_EQ(jgraphics_image_surface_get_width(s), 2) << what;
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 2; x++) {
            Rgba8 got = pixel_of(s, x, y), want = k_quad[y][x];
            EXPECT_TRUE(std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance
                        && std::abs(got.b - want.b) <= tolerance && got.a == 255)
                << what << " pixel " << x << ", " << y << " is " << got;
        }
}

// The shell's "command -v" returns 0 only for a command it can find. A test that needs a missing
// tool is skipped instead of failing.
bool tool_present(const char *name)
{
    std::string probe = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

// Tests name the same folder in two ways: root is its path for ordinary file calls, and rootid its
// identifier for the library's calls.
class ImageFiles : public TestFolder {};

TEST_F(ImageFiles, PngWrittenReadsBackAndPassesPngcheck)
{
    t_jsurface *s = quad_surface();
    jgraphics_image_surface_set_pixel(s, 1, 1, {0, 0, 0, 0});   // one transparent pixel
    // Something already stands at the name, so the write has to replace a file and not just create
    // one.
    write_file(root + "/quad.png", std::string("not a picture yet"));
    EXPECT_EQ(jgraphics_image_surface_writepng(s, "quad.png", rootid, 72), ERR_NONE);
    EXPECT_EQ(folder_items(root), std::vector<std::string>{"quad.png"}) << "no temporary file is left";

    t_jsurface *back = jgraphics_image_surface_create_from_file("quad.png", rootid);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(pixel_of(back, 0, 0), k_red);
    EXPECT_EQ(pixel_of(back, 1, 0), k_green);
    EXPECT_EQ(pixel_of(back, 0, 1), k_blue);
    // The alpha of 0 survives the file, so the transparent pixel does not come back as opaque
    // black.
    EXPECT_EQ(pixel_of(back, 1, 1), k_clear);
    jgraphics_surface_destroy(back);

    // The tool comes last, so reading back is tested even where it is missing. Skipping returns at
    // once, which is why the surface is released first.
    if (!tool_present("pngcheck")) {
        jgraphics_surface_destroy(s);
        GTEST_SKIP() << "pngcheck is not installed (scripts/install-deps.sh installs it)";
    }
    std::string check = "pngcheck -q '" + root + "/quad.png' >/dev/null";
    EXPECT_EQ(std::system(check.c_str()), 0);
    jgraphics_surface_destroy(s);
}

TEST_F(ImageFiles, PngRecordsItsResolution)
{
    if (!tool_present("pngcheck"))
        GTEST_SKIP() << "pngcheck is not installed (scripts/install-deps.sh installs it)";
    // PNG stores pixels per metre: 72 / 0.0254 rounds to 2835 and 300 / 0.0254 to 11811. The
    // offset shows that the chunk follows the header directly: 8 bytes of signature and 25 of
    // header chunk make 33, and the chunk's name comes 4 bytes later, at 37 or 0x25. A resolution
    // of 0 writes no such chunk.
    struct Case {
        long dpi;
        const char *chunk;   // pngcheck's line, or null for none
    } cases[] = {
        {72, "pHYs at offset 0x00025, length 9: 2835x2835 pixels/meter (72 dpi)"},
        {300, "pHYs at offset 0x00025, length 9: 11811x11811 pixels/meter (300 dpi)"},
        {0, nullptr},
    };
    t_jsurface *s = quad_surface();
    for (const Case &c : cases) {
        ASSERT_EQ(jgraphics_image_surface_writepng(s, "dpi.png", rootid, c.dpi), ERR_NONE);
        std::string report = root + "/report.txt";
        std::string check = "pngcheck -v '" + root + "/dpi.png' >'" + report + "'";
        EXPECT_EQ(std::system(check.c_str()), 0) << c.dpi << " dpi: a valid file";
        std::ifstream in(report);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (c.chunk)
            EXPECT_NE(text.find(c.chunk), std::string::npos) << text;
        else
            EXPECT_EQ(text.find("pHYs"), std::string::npos) << text;
    }
    // Each round replaced the file, so this reads the one without a resolution.
    t_jsurface *back = jgraphics_image_surface_create_from_file("dpi.png", rootid);
    EXPECT_EQ(jgraphics_image_surface_get_width(back), 2);
    jgraphics_surface_destroy(back);
    jgraphics_surface_destroy(s);
}

TEST_F(ImageFiles, PngWriteRefusesWhatItCannotWrite)
{
    t_jsurface *s = quad_surface();
    EXPECT_EQ(jgraphics_image_surface_writepng(nullptr, "x.png", rootid, 72), ERR_GENERIC);
    EXPECT_EQ(jgraphics_image_surface_writepng(s, "", rootid, 72), ERR_GENERIC);
    EXPECT_EQ(jgraphics_image_surface_writepng(s, "x.png", 7, 72), ERR_GENERIC);   // inside a collective
    EXPECT_EQ(jgraphics_image_surface_writepng(s, "../x.png", rootid, 72), ERR_GENERIC);
    EXPECT_TRUE(folder_items(root).empty());

    // What stands at the name stays when the new file cannot replace it.
    mkdir((root + "/taken.png").c_str(), 0755);
    // With a file in it, the folder at that name can be neither overwritten by a rename nor
    // removed as empty.
    write_file(root + "/taken.png/inside", std::string("kept"));
    EXPECT_EQ(jgraphics_image_surface_writepng(s, "taken.png", rootid, 72), ERR_GENERIC);
    // The list also shows that the failed write left no temporary file beside the folder.
    EXPECT_EQ(folder_items(root), std::vector<std::string>{"taken.png"});
    EXPECT_EQ(read_file(root + "/taken.png/inside").size(), 4u);
    jgraphics_surface_destroy(s);
}

TEST_F(ImageFiles, EncodedToMemoryAsPngOrJpegAndReadBack)
{
    t_jsurface *s = quad_surface();
    void *data = nullptr;
    long size = -1;
    // The length comes back twice, as the result and through the pointer, and both must agree. The
    // buffer becomes the caller's, who frees it with sysmem_freeptr.
    long png = jgraphics_write_image_surface_to_filedata(s, JGRAPHICS_FILEFORMAT_PNG, &data, &size);
    ASSERT_GT(png, 8);
    EXPECT_EQ(size, png);
    EXPECT_EQ(0, memcmp(data, "\x89PNG", 4));
    t_jsurface *back = jgraphics_image_surface_create_from_filedata(data, (unsigned long)size);
    expect_quad(back, "PNG from memory");
    jgraphics_surface_destroy(back);
    sysmem_freeptr(data);

    long jpeg = jgraphics_write_image_surface_to_filedata(s, JGRAPHICS_FILEFORMAT_JPEG, &data, &size);
    ASSERT_GT(jpeg, 2);
    EXPECT_EQ(0, memcmp(data, "\xFF\xD8", 2));
    back = jgraphics_image_surface_create_from_filedata(data, (unsigned long)size);
    ASSERT_NE(back, nullptr);
    long pixelstride = 0;
    // The lock is taken only to learn how many bytes a pixel has, so it is released at once,
    // before the value is looked at.
    jgraphics_image_surface_lockpixels_readonly(back, 0, 0, 1, 1, nullptr, &pixelstride);
    jgraphics_image_surface_unlockpixels_readonly(back, nullptr);
    EXPECT_EQ(pixelstride, 3) << "RGB images read from memory stay RGB";
    jgraphics_surface_destroy(back);
    sysmem_freeptr(data);

    // The pointer is set to something other than null beforehand, so the checks show that a
    // refused format really clears both outputs.
    data = &size;
    EXPECT_EQ(jgraphics_write_image_surface_to_filedata(s, (t_jgraphics_fileformat)2, &data, &size), 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
    Bytes gif = gif_red();
    back = jgraphics_image_surface_create_from_filedata(gif.data(), gif.size());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(pixel_of(back, 0, 0), k_red);
    jgraphics_surface_destroy(back);
    Bytes bmp = bmp_quad();   // read from files, but not from memory
    EXPECT_EQ(jgraphics_image_surface_create_from_filedata(bmp.data(), bmp.size()), nullptr);
    EXPECT_EQ(jgraphics_image_surface_create_from_filedata(nullptr, 10), nullptr);
    EXPECT_EQ(jgraphics_image_surface_create_from_filedata("junk", 4), nullptr);
    jgraphics_surface_destroy(s);
}

// A PNG whose chunk is damaged or cut short is refused, whether it comes
// from memory (a pasted picture) or from a file, and nothing crashes.
TEST_F(ImageFiles, APngWithADamagedOrCutChunkIsRefused)
{
    t_jsurface *s = quad_surface();
    void *data = nullptr;
    long size = -1;
    ASSERT_GT(jgraphics_write_image_surface_to_filedata(s, JGRAPHICS_FILEFORMAT_PNG, &data, &size), 8);
    // The bytes are copied by length, because a PNG contains zeros. The buffer and the surface can
    // then be released before the damaged versions are made.
    const std::string whole((const char *)data, (size_t)size);
    sysmem_freeptr(data);
    jgraphics_surface_destroy(s);
    // A text chunk after the header with a wrong check sum, as a damaged
    // file has; and the same picture cut before its end chunk.
    std::string text = std::string("\0\0\0\x05tEXtab\0cd", 13) + "\x01\x02\x03\x04";
    // The first 33 bytes are the signature, 8, and the header chunk, 25. The inserted chunk has 4
    // bytes of length, 4 of name and 5 of data, and its 13 must be given explicitly as the literal
    // contains zeros; the last four bytes stand where the check sum belongs.
    std::string damaged = whole.substr(0, 33) + text + whole.substr(33);
    // The end chunk carries no data, so it is 12 bytes: length, name and check sum.
    std::string cut = whole.substr(0, whole.size() - 12);
    for (const std::string *bytes : {&damaged, &cut})
        EXPECT_EQ(jgraphics_image_surface_create_from_filedata(bytes->data(), bytes->size()), nullptr);
    // A file goes on to the picture importer, which reads past a damaged
    // text chunk.
    write_file(root + "/bad.png", damaged);
    t_jsurface *read = jgraphics_image_surface_create_from_file("bad.png", rootid);
    expect_quad(read, "a damaged file through the importer");
    jgraphics_surface_destroy(read);
    // The undamaged bytes are read the same way, which shows that the refusals above came from the
    // damage and not from the picture.
    t_jsurface *back = jgraphics_image_surface_create_from_filedata(whole.data(), whole.size());
    expect_quad(back, "the sound picture still reads");
    jgraphics_surface_destroy(back);
}

TEST_F(ImageFiles, FilesWithoutAlphaBecomeArgb)
{
    t_jsurface *s = quad_surface();
    // The image starts out cleared to black and has no alpha channel, so the alpha checked below
    // can only come from the reading.
    auto image = juce::Image(juce::Image::RGB, 2, 2, true);
    image.setPixelAt(1, 1, juce::Colours::white);
    ASSERT_TRUE(jgraphics_write_image_to_jpeg(image, juce::File(root + "/plain.jpg")));
    t_jsurface *back = jgraphics_image_surface_create_from_file("plain.jpg", rootid);
    ASSERT_NE(back, nullptr);
    long pixelstride = 0;
    jgraphics_image_surface_lockpixels_readonly(back, 0, 0, 1, 1, nullptr, &pixelstride);
    jgraphics_image_surface_unlockpixels_readonly(back, nullptr);
    // Four bytes a pixel: a picture read from a file is converted, whereas the same kind of
    // picture read from memory keeps its three.
    EXPECT_EQ(pixelstride, 4);
    EXPECT_EQ(pixel_of(back, 0, 0).a, 255);
    jgraphics_surface_destroy(back);
    jgraphics_surface_destroy(s);
}

// Every type the list offers opens; the list leaves out what nothing reads.
TEST_F(ImageFiles, EveryOfferedTypeOpens)
{
    long count = 0;
    t_fourcc *types = nullptr;
    // Preset to 1 so that the 0 afterwards is the call's own answer: the caller has nothing to
    // free. The second call below gets the same pointer, so the list is shared and must not be
    // changed or released.
    char alloc = 1;
    jgraphics_getfiletypes(nullptr, &count, &types, &alloc);
    EXPECT_EQ(alloc, 0);
    std::vector<t_fourcc> offered(types, types + count);
    for (t_fourcc gone : {FOURCC('M', 'o', 'o', 'V'), FOURCC('P', 'I', 'C', 'T'), FOURCC('M', 'P', 'E', 'G'),
                          FOURCC('F', 'L', 'I', ' '), FOURCC('q', 'd', 'g', 'x')})
        EXPECT_EQ(std::count(offered.begin(), offered.end(), gone), 0);
    long again = 0;
    t_fourcc *same = nullptr;
    jgraphics_getfiletypes(nullptr, &again, &same, nullptr);
    EXPECT_EQ(same, types);

    t_jsurface *s = quad_surface();
    ASSERT_EQ(jgraphics_image_surface_writepng(s, "quad.png", rootid, 72), ERR_NONE);
    void *jpeg = nullptr;
    // The size pointer may be null, since the result already gives the length.
    long jpeg_size = jgraphics_write_image_surface_to_filedata(s, JGRAPHICS_FILEFORMAT_JPEG, &jpeg, nullptr);
    write_file(root + "/quad.jpg", Bytes((unsigned char *)jpeg, (unsigned char *)jpeg + jpeg_size));
    sysmem_freeptr(jpeg);
    jgraphics_surface_destroy(s);
    write_file(root + "/quad.bmp", bmp_quad());
    write_file(root + "/quad.tga", tga_quad());
    write_file(root + "/quad.tif", tiff_quad());
    write_file(root + "/quad.svg", svg_quad());
    write_file(root + "/red.gif", gif_red());

    struct Case {
        t_fourcc type;
        const char *file;
        bool colours;   // JPEG is lossy: a 2 x 2 picture keeps only its size
    };
    const Case cases[] = {
        {FOURCC('P', 'N', 'G', ' '), "quad.png", true},  {FOURCC('P', 'N', 'G', 'f'), "quad.png", true},
        {FOURCC('J', 'P', 'E', 'G'), "quad.jpg", false}, {FOURCC('B', 'M', 'P', ' '), "quad.bmp", true},
        {FOURCC('T', 'P', 'I', 'C'), "quad.tga", true},  {FOURCC('T', 'I', 'F', 'F'), "quad.tif", true},
        {FOURCC('s', 'v', 'g', ' '), "quad.svg", true},  {FOURCC('G', 'I', 'F', 'f'), "red.gif", true},
    };
    for (const Case &k : cases) {
        char text[5];
        fileformat_typetostring(k.type, text);
        // A type missing from the list is recorded as a failure, but the loop goes on, so that one
        // run shows every type in trouble.
        if (!std::count(offered.begin(), offered.end(), k.type)) {
            ADD_FAILURE() << "'" << text << "' is not offered";
            continue;
        }
        t_jsurface *read = jgraphics_image_surface_create_from_file(k.file, rootid);
        // This picture has a single pixel and cannot go through expect_quad, which looks at four.
        if (k.type == FOURCC('G', 'I', 'F', 'f')) {
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(pixel_of(read, 0, 0), k_red);
        } else if (!k.colours) {
            ASSERT_NE(read, nullptr) << text;
            EXPECT_EQ(jgraphics_image_surface_get_height(read), 2);
        } else {
            expect_quad(read, text);
        }
        jgraphics_surface_destroy(read);
    }
    // Every offered type has a case above but the QuickTime image type,
    // whose files are not made here.
    for (t_fourcc t : offered) {
        // Two types pass without a case, 'qtif' and '8BPS'. Any other type added to the offered
        // list fails here until it gets a case and a file of its own.
        bool covered = t == FOURCC('q', 't', 'i', 'f') || t == FOURCC('8', 'B', 'P', 'S');
        for (const Case &k : cases)
            covered |= k.type == t;
        EXPECT_TRUE(covered) << std::hex << t;
    }
}

TEST_F(ImageFiles, FilesThatCannotBeReadAreNullAndReported)
{
    write_file(root + "/junk.png", std::string("not a picture"));
    ConsoleCapture cap;
    EXPECT_EQ(jgraphics_image_surface_create_from_file("junk.png", rootid), nullptr);
    // This has to be checked before the calls below, which do post. The difference is where
    // reading stops: this file is found but not understood, the next is not found.
    EXPECT_EQ(cap.count(), 0u) << "undecodable files are not reported";
    EXPECT_EQ(jgraphics_image_surface_create_from_file("missing.png", rootid), nullptr);
    EXPECT_TRUE(cap.contains(POST_KIND_ERROR, "jgraphics_image_surface_create_from_file: can't get pathname"));
    EXPECT_EQ(jgraphics_image_surface_create_from_file("inside.png", 3), nullptr);   // a collective's file
    EXPECT_TRUE(cap.contains(POST_KIND_POST, "jgraphics_image_surface_create_from_file: unable to write temp file"));
    EXPECT_EQ(jgraphics_image_surface_create_from_file(nullptr, rootid), nullptr);
}

// A picture and a drawing stored in a collective are read from its volume,
// as the files they were.
TEST_F(ImageFiles, AnImageAndADrawingInsideACollectiveAreRead)
{
    t_jsurface *quad = quad_surface();
    ASSERT_EQ(jgraphics_image_surface_writepng(quad, "stored.png", rootid, 72), ERR_NONE);
    jgraphics_surface_destroy(quad);
    write_file(root + "/stored.svg", std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" "
                                                 "height=\"20\"><rect width=\"30\" height=\"20\"/></svg>"));
    t_xpcoll *w = nullptr;
    // The collective is written in a fixed order: begin, add the files, end, then free the writer.
    // Only after that can it be opened.
    ASSERT_EQ(xpcoll_beginwrite("pictures.znf", rootid, &w), 0);
    EXPECT_EQ(xpcoll_addfile(w, "stored.png", nullptr, rootid, FOURCC('P', 'N', 'G', ' '), 0, 0), 0);
    EXPECT_EQ(xpcoll_addfile(w, "stored.svg", nullptr, rootid, FOURCC('s', 'v', 'g', ' '), 0, 0), 0);
    ASSERT_EQ(xpcoll_endwrite(w), 0);
    freeobject((t_object *)w);
    // With the originals deleted, only the collective can supply the two files.
    unlink((root + "/stored.png").c_str());
    unlink((root + "/stored.svg").c_str());

    OpenCollective coll("pictures.znf", rootid);
    ASSERT_NE(coll, nullptr);
    // The open collective has a volume number that takes the place of a folder's path identifier
    // in the reading calls.
    const short vol = xpcoll_getvol(coll);
    ASSERT_GT(vol, 0);
    ConsoleCapture cap;
    t_jsurface *image = jgraphics_image_surface_create_from_file("stored.png", vol);
    expect_quad(image, "the stored picture");
    // A null image ends expect_quad but not this test, so it is tested again before being
    // released.
    if (image)
        jgraphics_surface_destroy(image);
    t_jsvg *svg = jsvg_create_from_file("stored.svg", vol);
    ASSERT_NE(svg, nullptr);
    double width = 0, height = 0;
    jsvg_get_size(svg, &width, &height);
    EXPECT_EQ(width, 30);
    EXPECT_EQ(height, 20);
    jsvg_destroy(svg);
    // Neither reading may post anything, unlike the failed reading from a collective in the test
    // above.
    EXPECT_EQ(cap.count(), 0u) << cap.last_text();
}

// Writes a one-colour 1 x 1 PNG.
void write_colour(const std::string &folder, short path, const char *name, t_jrgba colour)
{
    // The folder's path serves only to label a failure; the file itself goes where the path
    // identifier says.
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 1, 1);
    jgraphics_image_surface_set_pixel(s, 0, 0, colour);
    ASSERT_EQ(jgraphics_image_surface_writepng(s, name, path, 72), ERR_NONE) << folder;
    jgraphics_surface_destroy(s);
}

TEST_F(ImageFiles, ReferencedFilesShareOneImageWhileReferenced)
{
    write_colour(root, rootid, "pic.png", {1, 0, 0, 1});
    t_jsurface *a = jgraphics_image_surface_create_referenced("pic.png", rootid);
    // The file changes from red to blue between the two requests, so a second reading would give
    // itself away by its colour.
    write_colour(root, rootid, "pic.png", {0, 0, 1, 1});
    t_jsurface *b = jgraphics_image_surface_create_referenced("pic.png", rootid);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(pixel_of(b, 0, 0), k_red);   // still the image read first
    // Each request counts as a reference, so both have to be released before the shared image is
    // dropped and the blue file read.
    jgraphics_surface_destroy(a);
    jgraphics_surface_destroy(b);
    t_jsurface *c = jgraphics_image_surface_create_referenced("pic.png", rootid);
    EXPECT_EQ(pixel_of(c, 0, 0), k_blue);   // read again once no reference was left
    jgraphics_surface_destroy(c);
    EXPECT_EQ(jgraphics_image_surface_create_referenced("nothing.png", rootid), nullptr);
}

// Path identifier 0 is the default folder, which can change: the same name
// there may be another file.
TEST_F(ImageFiles, ReferencedFilesOfTheDefaultFolderAreKeptApart)
{
    short folders[2];
    for (int i = 0; i < 2; i++) {
        std::string folder = root + "/folder" + std::to_string(i);
        mkdir(folder.c_str(), 0755);
        char name[MAX_FILENAME_CHARS];
        ASSERT_EQ(path_frompathname(folder.c_str(), &folders[i], name), 0);
        write_colour(folder, folders[i], "same.png", i ? t_jrgba{0, 0, 1, 1} : t_jrgba{1, 0, 0, 1});
    }
    // The default folder belongs to the whole process. It is put back before the first assertion,
    // so that a failure there cannot leave the later tests with a changed default.
    short before = path_getdefault();
    path_setdefault(folders[0], 0);
    t_jsurface *first = jgraphics_image_surface_create_referenced("same.png", 0);
    path_setdefault(folders[1], 0);
    // The first image is still referenced here, so a cache that went by the identifier 0 and the
    // name alone would hand back the red one.
    t_jsurface *second = jgraphics_image_surface_create_referenced("same.png", 0);
    path_setdefault(before, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(pixel_of(first, 0, 0), k_red);
    EXPECT_EQ(pixel_of(second, 0, 0), k_blue);
    jgraphics_surface_destroy(first);
    jgraphics_surface_destroy(second);
}

TEST_F(ImageFiles, BundleResourcesTryTheirExtensionsInTurn)
{
    std::string resources = root + "/thing.zno/Contents/Resources";
    ASSERT_EQ(std::system(("mkdir -p '" + resources + "'").c_str()), 0);
    t_pathobject bundle;
    ASSERT_EQ(pathobject_fromstring(&bundle, (root + "/thing.zno").c_str()), 0);
    char name[MAX_FILENAME_CHARS];
    short resid = 0;
    ASSERT_EQ(path_frompathname(resources.c_str(), &resid, name), 0);

    EXPECT_EQ(jgraphics_image_surface_create_from_resource(&bundle, "icon"), nullptr);
    write_colour(resources, resid, "icon", {0, 1, 0, 1});   // the bare name comes last
    // With both files in place the red one must win; once it is removed, the same request finds
    // the green one. The bare file has no extension, so its content alone tells that it is a PNG.
    write_colour(resources, resid, "icon.png", {1, 0, 0, 1});
    t_jsurface *s = jgraphics_image_surface_create_from_resource(&bundle, "icon");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(pixel_of(s, 0, 0), k_red);
    jgraphics_surface_destroy(s);
    remove((resources + "/icon.png").c_str());
    s = jgraphics_image_surface_create_from_resource(&bundle, "icon");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(pixel_of(s, 0, 0), k_green);
    jgraphics_surface_destroy(s);

    write_file(resources + "/notes.txt", std::string("hello"));
    t_atom exts[2];
    // There is no notes.md, so the search has to go on to the second extension to find the text.
    atom_setsym(exts, gensym("md"));
    atom_setsym(exts + 1, gensym("txt"));
    void *data = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(jgraphics_get_resource_data(&bundle, "notes", 2, exts, &data, &size), ERR_NONE);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string((char *)data, size), "hello");
    sysmem_freeptr(data);

    data = &size;
    size = 77;
    // ERR_NONE is returned even though nothing is found, so the result does not tell a caller
    // whether there is data. The preset outputs are what show it, which is why they must stay
    // unchanged. A null bundle and a name that leads out of the folder are answered in the same
    // way.
    EXPECT_EQ(jgraphics_get_resource_data(&bundle, "absent", 2, exts, &data, &size), ERR_NONE);
    EXPECT_EQ(jgraphics_get_resource_data(nullptr, "notes", 2, exts, &data, &size), ERR_NONE);
    EXPECT_EQ(jgraphics_get_resource_data(&bundle, "../thing", 0, nullptr, &data, &size), ERR_NONE);
    EXPECT_EQ(data, &size) << "outputs untouched when nothing is found";
    EXPECT_EQ(size, 77u);
}

}  // namespace
