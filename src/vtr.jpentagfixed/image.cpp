// Image records and their files. Writers convert by the record's depth so
// that any record can be dumped; the reader checks the header and the
// length of the data, since image files come from outside.
#include "vtr.jpentagfixed/image.h"

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// The pixel buffer's size, or 0 when the sizes are not positive or no int holds it.
size_t pixel_bytes(int width, int height, int depth)
{
    if (width <= 0 || height <= 0 || depth <= 0)
        return 0;
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * uint64_t(depth);
    return bytes <= uint64_t(INT_MAX) ? size_t(bytes) : 0;
}

void allocate_pixels(image *im, int width, int height, int depth)
{
    im->width = width;
    im->height = height;
    im->depth = depth;
    im->colour = depth != 1;
    const size_t bytes = pixel_bytes(width, height, depth);
    im->data = bytes ? static_cast<unsigned char *>(malloc(bytes)) : nullptr;
    if (!im->data && (bytes || (width > 0 && height > 0 && depth > 0)))
        fputs("Cannot allocate memory.\n", stderr);
}

// One pixel as red, green, blue, by the record's depth.
void colour_of(const image *im, size_t pixel, unsigned char rgb[3])
{
    const unsigned char *p = im->data + pixel * size_t(im->depth);
    if (im->depth == 1)
        rgb[0] = rgb[1] = rgb[2] = p[0];
    else if (im->depth == 4)
        memcpy(rgb, p + 1, 3);
    else
        memcpy(rgb, p, 3);
}

// Writes a header and one row of bytes per image row through a temporary file, then renames.
template <typename Pixel>
int write_netpbm(const image *im, const char *path, const char *magic, int channels, Pixel pixel)
{
    if (!im || !path || im->width < 0 || im->height < 0 || (im->depth != 1 && im->depth != 3 && im->depth != 4))
        return -1;
    const size_t pixels = size_t(im->width) * size_t(im->height);
    if (pixels && !im->data)
        return -1;
    const std::string temp = std::string(path) + ".tmp";
    FILE *f = fopen(temp.c_str(), "wb");
    if (!f) {
        fputs("Failed to open file for window dump\n", stderr);
        return -1;
    }
    bool ok = fprintf(f, "%s\n%d %d\n255\n", magic, im->width, im->height) > 0;
    std::vector<unsigned char> row(size_t(im->width) * size_t(channels));
    for (int y = 0; ok && y < im->height; ++y) {
        for (int x = 0; x < im->width; ++x)
            pixel(size_t(y) * size_t(im->width) + size_t(x), &row[size_t(x) * size_t(channels)]);
        ok = fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    ok = fclose(f) == 0 && ok;
    if (ok && rename(temp.c_str(), path) == 0)
        return 0;
    unlink(temp.c_str());
    return -1;
}

// Reads one header line (at most 255 characters); false at the end of the file.
bool header_line(FILE *f, char line[256]) { return fgets(line, 256, f) != nullptr; }

// The size line after any comment lines; false when the header is not a P6 one.
bool read_header(FILE *f, int *width, int *height)
{
    unsigned char magic[3];
    if (fread(magic, 1, 3, f) != 3 || magic[0] != 'P' || magic[1] != '6' || magic[2] != '\n')
        return false;
    char line[256];
    do {
        if (!header_line(f, line))
            return false;
    } while (line[0] == '#');
    char rest = 0;
    if (sscanf(line, "%d %d %c", width, height, &rest) != 2)
        return false;
    int maxval = 0;
    return header_line(f, line) && sscanf(line, "%d", &maxval) == 1 && pixel_bytes(*width, *height, 4) != 0;
}

} // namespace

image *image_create(image *im)
{
    if (!im)
        return im;
    im->data = nullptr;
    im->colour = 1;
    return im;
}

void image_create(image *im, int width, int height, int depth)
{
    if (im)
        allocate_pixels(im, width, height, depth);
}

void image_create_blank(image *im, int width, int height, int depth)
{
    if (!im)
        return;
    im->data = nullptr;
    allocate_pixels(im, width, height, depth);
}

void image_delete(image *im)
{
    if (!im)
        return;
    free(im->data);
    im->data = nullptr;
    free(im);
}

int write_ppm(const image *im, const char *path)
{
    return write_netpbm(im, path, "P6", 3, [im](size_t pixel, unsigned char *out) { colour_of(im, pixel, out); });
}

int write_pgm(const image *im, const char *path)
{
    return write_netpbm(im, path, "P5", 1, [im](size_t pixel, unsigned char *out) {
        unsigned char rgb[3];
        colour_of(im, pixel, rgb);
        *out = im->depth == 1 ? rgb[0] : static_cast<unsigned char>((rgb[0] + rgb[1] + rgb[2]) / 3);
    });
}

// True when at least count bytes follow the file's current position.
static bool holds_bytes(FILE *f, size_t count)
{
    struct stat st;
    long at = ftell(f);
    if (at < 0 || fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < at)
        return false;
    return size_t(st.st_size - at) >= count;
}

image *read_ppm(const char *path)
{
    FILE *f = path ? fopen(path, "rb") : nullptr;
    if (!f)
        return nullptr;
    int width = 0, height = 0;
    image *im = nullptr;
    // A header naming more pixels than the file holds is refused before
    // anything is allocated for them.
    if (read_header(f, &width, &height) && holds_bytes(f, size_t(width) * size_t(height) * 3)) {
        im = static_cast<image *>(calloc(1, sizeof(image)));
        if (im)
            image_create_blank(im, width, height, 4);
        else
            fputs("Cannot allocate memory.\n", stderr);
        if (im && !im->data) {
            image_delete(im);
            fclose(f);
            return nullptr;
        }
    }
    bool whole = im != nullptr;
    const size_t pixels = whole ? size_t(width) * size_t(height) : 0;
    std::vector<unsigned char> row(whole ? size_t(width) * 3 : 0);
    for (size_t done = 0; whole && done < pixels; done += size_t(width)) {
        whole = fread(row.data(), 1, row.size(), f) == row.size();
        for (size_t x = 0; whole && x < size_t(width); ++x) {
            unsigned char *p = im->data + (done + x) * 4;
            p[0] = 255;
            memcpy(p + 1, &row[x * 3], 3);
        }
    }
    fclose(f);
    if (!whole) {
        printf("%s Not a PPM file\n", path);
        image_delete(im);
        return nullptr;
    }
    return im;
}
