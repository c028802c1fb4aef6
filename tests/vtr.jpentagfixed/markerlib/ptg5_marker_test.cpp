// Marker images: marker 0's pixel count, cut corners and border, the plain
// square form, the range and buffer messages, and the 48-entry codebook
// that every drawing leaves selected.
#include "vtr.jpentagfixed/markerlib/ptg5_marker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "markerlib_fixture.h"
#include "vtr.jpentagfixed/markerlib/ptg5_coding.h"

using namespace nmspce_ptg5;
using markerlib_testing::stdout_of;

namespace {

// A code is 25 characters, one for each data cell row by row, so 32 leaves room for the
// terminating zero.
std::string code_of(int marker)
{
    char code[32];
    EXPECT_EQ(ptg5_encode(marker, code), 0);
    return code;
}

} // namespace

TEST(Ptg5Marker, MarkerZeroHasItsWhitePixelsAndCutCorners)
{
    // The fill of 7 is neither black nor white, so the two counts adding up to 4900 show that each
    // pixel was written.
    std::vector<unsigned char> image(4900, 7);
    ASSERT_EQ(ptg5_create_marker(0, 3, image.data()), 0);
    // Marker 0 has 12 white cells, which is 1200 pixels. Open sides meet at 23 of their corners
    // and each cut takes 6 pixels (3 + 2 + 1), so 1200 - 138 = 1062 stay white.
    EXPECT_EQ(std::count(image.begin(), image.end(), 255), 1062);
    EXPECT_EQ(std::count(image.begin(), image.end(), 0), 4900 - 1062);
    struct Case {
        int column, row, value;
    };
    // These pixels lie in data cell (0, 1), columns 20 to 29 and rows 10 to 19, which has no white
    // neighbour. The cut takes three pixels of its first row and two of the next, so (22, 10) is
    // black while (23, 10) and (22, 11) are white.
    const Case cases[] = {{20, 10, 0},   {22, 10, 0},   {21, 11, 0},  {29, 19, 0},
                          {23, 10, 255}, {22, 11, 255}, {26, 19, 255}};
    for (const Case &c : cases)
        EXPECT_EQ(image[size_t(c.row * 70 + c.column)], c.value) << c.column << ", " << c.row;
}

TEST(Ptg5Marker, BorderIsBlackAndCellsFollowTheCode)
{
    std::vector<unsigned char> image(4900);
    // 47 is the last number of the 48-entry codebook; 200 and 242 show that drawing and encoding
    // go beyond it.
    for (int marker : {0, 1, 47, 200, 242}) {
        ASSERT_EQ(ptg5_create_marker(marker, 10, image.data()), 0);
        const std::string code = code_of(marker);
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 70; ++x) {
                const unsigned char v = image[size_t(y * 70 + x)];
                if (x < 10 || x >= 60 || y < 10 || y >= 60) {
                    ASSERT_EQ(v, 0) << marker << " border " << x << ", " << y;
                } else if (code[size_t((y / 10 - 1) * 5 + x / 10 - 1)] == '0') {
                    ASSERT_EQ(v, 0) << marker << " black cell " << x << ", " << y;
                } else if (x % 10 >= 3 && x % 10 <= 6) {
                    // A cut reaches at most three pixels in from the left or right side, so
                    // columns 3 to 6 are white in each row of the cell. The other columns are left
                    // unchecked here.
                    ASSERT_EQ(v, 255) << marker << " white cell " << x << ", " << y;   // never cut
                }
            }
    }
}

TEST(Ptg5Marker, CellsBetweenWhiteNeighboursKeepTheirCorners)
{
    // Marker 0's rows: 01000 10110 11101 00001 11010. Corners are cut only where two open
    // sides meet.
    std::vector<unsigned char> image(4900);
    ASSERT_EQ(ptg5_create_marker(0, 10, image.data()), 0);
    // Takes x before y, while the cells below are named (row, column): cell (2, 1) covers x 20 to
    // 29 and y 30 to 39.
    auto pixel = [&](int x, int y) { return image[size_t(y * 70 + x)]; };
    // Cell (2, 1): left (2, 0) white, right (2, 2) white, above (1, 1) black, below (3, 1) black.
    EXPECT_EQ(pixel(20, 30), 255);
    EXPECT_EQ(pixel(29, 30), 255);
    EXPECT_EQ(pixel(20, 39), 255);
    EXPECT_EQ(pixel(29, 39), 255);
    // Cell (2, 0): left open (edge), above (1, 0) white, below (3, 0) black: bottom-left cut.
    EXPECT_EQ(pixel(10, 39), 0);
    // The white cell above closes that side, so the top-left corner has one open side and stays
    // whole.
    EXPECT_EQ(pixel(10, 30), 255);
}

TEST(Ptg5Marker, PlainSquareUsesTheCallersCellSize)
{
    // Five data cells and a border cell at each end make 7 cells a side, so a cell size of 4 needs
    // 28 x 28 bytes.
    std::vector<unsigned char> image(28 * 28, 7);
    ASSERT_EQ(ptg5_create_marker_original_square(0, 4, image.data()), 0);
    for (int y = 4; y < 8; ++y)
        for (int x = 8; x < 12; ++x)
            EXPECT_EQ(image[size_t(y * 28 + x)], 255);   // data cell (0, 1): white, no cut
    EXPECT_EQ(image[size_t(4 * 28 + 4)], 0);              // data cell (0, 0): black
    // Marker 0's 12 white cells keep all 16 pixels each.
    EXPECT_EQ(std::count(image.begin(), image.end(), 255), 12 * 16);
}

TEST(Ptg5Marker, RefusalsAndTheirMessages)
{
    std::vector<unsigned char> image(4900, 7);
    struct Case {
        int marker;
        bool buffer;
        const char *message;
    };
    // The last row is refused without a message. It has to stay last, because the count after the
    // loop looks at what that call left in the image.
    const Case cases[] = {
        {255, true, "ERROR:   PTG5 ID must be in range 0-254 inclusive\n"},
        {-1, true, "ERROR:   PTG5 ID must be in range 0-254 inclusive\n"},
        {0, false, "Error: ptg5_create_marker(): image must be malloced prior to call\n"},
        {243, true, ""},
    };
    for (const Case &c : cases) {
        // Filling again for each case keeps one call's writes from being taken for the next one's.
        std::fill(image.begin(), image.end(), 7);
        int result = 0;
        std::string out = stdout_of([&] { result = ptg5_create_marker(c.marker, 10, c.buffer ? image.data() : nullptr); });
        EXPECT_EQ(result, -1) << c.marker;
        EXPECT_EQ(out, c.message) << c.marker;
    }
    EXPECT_EQ(std::count(image.begin(), image.end(), 0), 4900);   // 243 leaves the image black

    // The square form words its messages differently, so they are compared separately.
    const Case square[] = {
        {255, true, "ERROR: Pentag ID must be in range 0-254 inclusive\n"},
        {0, false, "Error: pentag_create_marker(): image must be malloced prior to call\n"},
    };
    for (const Case &c : square) {
        int result = 0;
        std::string out = stdout_of(
            [&] { result = ptg5_create_marker_original_square(c.marker, 10, c.buffer ? image.data() : nullptr); });
        EXPECT_EQ(result, -1);
        EXPECT_EQ(out, c.message);
    }
}

TEST(Ptg5Marker, DrawingSelectsThe48EntryCodebook)
{
    std::vector<unsigned char> image(4900);
    // The unary plus turns each lambda into a plain function pointer, giving both the one type
    // that the list needs.
    for (auto draw : {+[](unsigned char *i) { return ptg5_create_marker(1, 10, i); },
                      +[](unsigned char *i) { return ptg5_create_marker_original_square(1, 10, i); }}) {
        init_ptg5_coding(0);
        // A different codebook is selected first, so that the drawing has something to change.
        ptg5_set_codebook_size(3);
        std::vector<unsigned char> big(4900 * 4);
        ASSERT_EQ(draw(big.data()), 0);
        // 48 is the first number outside a 48-entry codebook. It still encodes, but must not
        // decode after the drawing.
        std::string code = code_of(48);
        unsigned char corrected = 0;
        EXPECT_EQ(ptg5_decode(code.data(), &corrected), -1);
        EXPECT_EQ(ptg5_set_codebook_size(1), 83);
        // The same string decodes once the larger codebook is selected, so the -1 above came from
        // the selection and not from a bad code.
        EXPECT_EQ(ptg5_decode(code.data(), &corrected), 48);
        init_ptg5_coding(0);
    }
}
