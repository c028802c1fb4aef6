// Plain pixel images of the marker-tracking plug-in and their binary PPM
// ("P6") and PGM ("P5") files: the compositor's frame copy and overlay
// size records are `image` records. A record lives on the heap (malloc)
// and owns its pixel buffer once a sized constructor has filled it;
// image_delete frees both. Files are written to a temporary file in the
// same folder and renamed. C++ only.
#pragma once

// A plain image: height x width pixels of depth bytes, rows packed from the top.
struct image {
    int height;            // rows
    int width;             // columns
    int depth;             // bytes a pixel: 1 grey, 3 red green blue, 4 alpha red green blue
    unsigned char *data;   // byte `plane` of pixel (x, y) at (x + width * y) * depth + plane
    unsigned char colour;  // 1 when depth is not 1
};

// Sets data to null and colour to 1, sizes untouched; returns im.
image *image_create(image *im);
// Stores the sizes, colour = (depth != 1), and allocates width x height x depth bytes (not
// cleared); data stays null after "Cannot allocate memory." on standard error.
void image_create(image *im, int width, int height, int depth);
// As the sized image_create, data cleared to null first.
void image_create_blank(image *im, int width, int height, int depth);
// Frees the pixels (when any) and then the record, both from malloc.
void image_delete(image *im);

// Writes a "P6" file of im's colour bytes (grey repeated, alpha left out); 0, or non-zero when
// the file could not be written.
int write_ppm(const image *im, const char *path);
// Writes a "P5" file of im's grey bytes (colour pixels as the mean of red, green and blue); 0,
// or non-zero when the file could not be written.
int write_pgm(const image *im, const char *path);
// A new depth-4 record (alpha 255, red, green, blue) read from a "P6" file, or null when the
// file cannot be opened, is not a whole P6 image ("PATH Not a PPM file" on standard output)
// or memory fails. The caller frees it with image_delete.
image *read_ppm(const char *path);
