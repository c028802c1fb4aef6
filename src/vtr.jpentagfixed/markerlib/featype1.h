// Quadrilateral finding: chains of four directed segments that start
// near each other's ends and turn the same way become candidate marker
// outlines, closed or with one side broken, and the completions add quads
// whose closing corner is hidden or whose fourth side lies past the image
// border. De-duplication keeps one of each group of near-identical quads.
// The finder's buffers, image size and mode flags are process-wide; one
// search runs at a time. C++ only.
#pragma once

#include <cstdio>

#include "vtr.jpentagfixed/markerlib/featype0.h"

namespace nmspce_ptg5 {

// One candidate quadrilateral.
struct quad_s {
    signed char w_bbar;       // 1: corners clockwise on screen (lighter than around); 0: counter-clockwise
    float x[4], y[4];         // corners 0 to 3 along the outline
    float centrex, centrey;   // where the diagonals meet
    float area2;              // twice the enclosed area
    unsigned char valid;      // 1 while live
    unsigned char res;        // resolution pass: 0 full, 1 half, 2 quarter (the finder leaves it)
    unsigned char qual;       // 0 closed and clean .. 4 missing corner; lower is better
};

// Quads a run of the detector counts in the caller's array, over all passes.
constexpr int QUAD_MAX_COUNT = 1000;

// The current pass's image size.
extern int fea1_find_image_width, fea1_find_image_height;
// The optional kinds: a side broken in two, a side past the border, a hidden corner. 1 after init.
extern unsigned char quad_find_mode_broken_side_on;
extern unsigned char quad_find_mode_border_chopping_side_on;
extern unsigned char quad_find_mode_missing_corner_on;

// Stores the size of the current pass's image.
void set_fea1_find_params(int width, int height);
// Sets the size, allocates the work buffers for max_lines segments and turns every mode on;
// 0, or -1 after "ERROR:init_featype1_find()".
int init_featype1_find(int width, int height, int max_lines);
// Frees the work buffers; a second call does nothing.
void close_featype1_find();

// Finds the quads of one pass's segments and appends them at quads[*quad_count], raising the
// count up to QUAD_MAX_COUNT. Overwrites lines[0 .. count) with the merged segments. The debug
// image (the pass's size) is touched only when debug_code is not -1.
void featype1_find(line_s *lines, int count, unsigned char *debug_image, int debug_code, quad_s *quads,
                   int *quad_count);

// Clears `valid` of each live quad that duplicates a live one (finer res, then lower qual, then
// the earlier wins); returns the number of duplicate pairs.
int quad_remove_duplicates(quad_s *quads, int count, float centre_tolerance, float corner_tolerance);
// Writes one line per live quad to out.
void quad_list(FILE *out, const quad_s *quads, int count);
// Debug drawing of quads into a grey image: draws nothing.
void draw_fea1s(unsigned char *image, int width, int height, const quad_s *quads, int count, unsigned char value,
                float scale, float offset);
// Debug drawing of quads over a grey image: draws nothing.
void draw_fea1s_overlay(unsigned char *image, int width, int height, const quad_s *quads, int count, float scale,
                        float offset);

} // namespace nmspce_ptg5
