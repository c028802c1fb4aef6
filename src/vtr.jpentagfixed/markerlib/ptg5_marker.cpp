// The two marker drawings. The cut corners of ptg5_create_marker keep
// diagonal white cells apart in print, so the detector's edge stage sees
// no bridge between them.
#include "vtr.jpentagfixed/markerlib/ptg5_marker.h"

#include <cstdio>
#include <cstring>

#include "vtr.jpentagfixed/markerlib/ptg5_coding.h"

namespace nmspce_ptg5 {

namespace {

// Turns a marker number into a square grey picture in the caller's buffer. Both entries check
// their arguments, clear the picture to black, fetch the 25-character code and paint a white cell
// for each '1', one cell in from the edges. The border is never painted: it is what the clearing
// leaves. Only the 70-pixel drawing then trims white corners.
constexpr int k_cell = 10, k_side = 7 * k_cell;

// Encodes after rebuilding the tables; false when the number has no code.
bool code_for(int marker_number, char code[32])
{
    init_ptg5_coding(0);
    return ptg5_encode(marker_number, code) == 0;
}

void fill_cells(const char *code, int cell, int side, unsigned char *image)
{
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            // The code runs row by row: character 7 is row 1, column 2, and with cells of 10 it
            // covers pixels 20 to 29 down and 30 to 39 across.
            const unsigned char value = code[r * 5 + c] == '1' ? 255 : 0;
            for (int y = cell * (r + 1); y < cell * (r + 2); ++y)
                memset(image + size_t(y) * size_t(side) + size_t(cell * (c + 1)), value, size_t(cell));
        }
}

// Positions outside the 5 x 5 grid count as not white, so a white cell beside the border has an
// open side there.
bool white(const char *code, int r, int c) { return r >= 0 && r < 5 && c >= 0 && c < 5 && code[r * 5 + c] == '1'; }

// Blackens the six pixels at each corner of a white cell whose two sides there are open.
void cut_corners(const char *code, unsigned char *image)
{
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            if (!white(code, r, c))
                continue;
            // Neighbours are read from the code, not from the picture, so corners already
            // blackened do not affect later cells.
            const bool top = !white(code, r - 1, c), bottom = !white(code, r + 1, c);
            const bool left = !white(code, r, c - 1), right = !white(code, r, c + 1);
            unsigned char *cell = image + size_t(k_cell * (r + 1)) * k_side + size_t(k_cell * (c + 1));
            for (int y = 0; y < k_cell; ++y)
                for (int x = 0; x < k_cell; ++x) {
                    const int xl = x, xr = k_cell - 1 - x, yt = y, yb = k_cell - 1 - y;
                    // For the top left corner the sum is at most 2 at (0,0), (1,0), (2,0), (0,1),
                    // (1,1) and (0,2).
                    if ((top && left && xl + yt <= 2) || (top && right && xr + yt <= 2) ||
                        (bottom && left && xl + yb <= 2) || (bottom && right && xr + yb <= 2))
                        cell[size_t(y) * k_side + size_t(x)] = 0;
                }
        }
}

} // namespace

int ptg5_create_marker(int marker_number, int, unsigned char *image)
{
    if (marker_number < 0 || marker_number > 254) {
        printf("ERROR:   PTG5 ID must be in range 0-254 inclusive\n");
        return -1;
    }
    if (!image) {
        printf("Error: ptg5_create_marker(): image must be malloced prior to call\n");
        return -1;
    }
    // The buffer is cleared before the lookup, so a number without a code returns -1 and leaves an
    // all-black picture.
    memset(image, 0, size_t(k_side) * k_side);
    char code[32];
    if (!code_for(marker_number, code))
        return -1;
    fill_cells(code, k_cell, k_side, image);
    cut_corners(code, image);
    return 0;
}

int ptg5_create_marker_original_square(int marker_number, int cell_size, unsigned char *image)
{
    if (marker_number < 0 || marker_number > 254) {
        printf("ERROR: Pentag ID must be in range 0-254 inclusive\n");
        return -1;
    }
    if (!image) {
        printf("Error: pentag_create_marker(): image must be malloced prior to call\n");
        return -1;
    }
    if (cell_size < 1)
        return -1;
    const int side = 7 * cell_size;
    memset(image, 0, size_t(side) * size_t(side));
    char code[32];
    if (!code_for(marker_number, code))
        return -1;
    fill_cells(code, cell_size, side, image);
    return 0;
}

} // namespace nmspce_ptg5
