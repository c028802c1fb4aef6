// Line grouping and merging: a spatial index of segments by their start
// points (four grids of lists offset by half a cell, and four lists of
// segments that start at an image border), and the passes over a segment
// array that the quad finder drives: merging broken edges, dropping
// duplicates, copying and concatenation. The index and its element pool
// are process-wide, sized once by `init_featype0_process`; one detection
// runs at a time. C++ only.
#pragma once

#include "vtr.jpentagfixed/markerlib/featype0.h"

namespace nmspce_ptg5 {

// Inputs a merge or duplicate pass takes, and candidates a query returns to them.
constexpr int FEA0_PROCESS_MAX_WORK = 10000;

// Parameters of the current pass (set_fea0_process_params).
extern int fea0_process_grid_size;                 // cell size g in pixels
extern int fea0_process_max_lines;                 // list elements in the pool
extern int fea0_process_find_image_width;          // the pass's image size
extern int fea0_process_find_image_height;
extern int fea0_process_grid_num_cellsx;           // (g + width - 1) / g
extern int fea0_process_grid_num_cellsy;           // (g + height - 1) / g

// Stores the pass's size, cell size and pool size and computes the cells across and down.
// The pool and the grids keep the room they were given at initialisation.
void set_fea0_process_params(int width, int height, int grid_size, int max_lines);
// Sets the parameters and allocates the grids and the pool; 0, or -1 after its error line.
int init_featype0_process(int width, int height, int grid_size, int max_lines);
// Frees the grids and the pool; a second call does nothing.
void close_featype0_process();

// Files each segment's start point in the four grids and remembers the array (not copied).
void fea0_process_featype02lookup(const line_s *lines, int count);
// Builds the four border lists of the array last filed, from the pool's remaining elements.
void fea0_process_lines_add_borders2lookup(const line_s *lines, int count);

// Writes at most max_indices indices of segments starting near (x, y); returns their number.
int fea0_process_get_startlines(double x, double y, int *indices, int max_indices = FEA0_PROCESS_MAX_WORK);
// As fea0_process_get_startlines, followed by the border lists of the borders near the point.
int fea0_process_get_startlines_all(double x, double y, int *indices, int max_indices = FEA0_PROCESS_MAX_WORK);
// Copies at most max_lines whole segments filed at two cells of the point; returns their number.
int fea0_process_get_startlines_newlist(double x, double y, line_s *lines, int max_lines = FEA0_PROCESS_MAX_WORK);

// The merge pass: joins broken edges (end points in input change), writes the survivors to
// output and their number to *output_count; returns the number of merges. At most 10,000
// inputs are taken.
int fea0_process_combine(line_s *input, int count, line_s *output, int *output_count, double angle,
                         double distance_tolerance);
// The duplicate pass: writes the survivors as fea0_process_combine; returns the number dropped.
int fea0_process_remove_duplicates(line_s *input, int count, line_s *output, int *output_count, double angle,
                                   double distance_tolerance);
// A simpler merge pass with a trace around one image point; as fea0_process_combine.
int fea0_process_combinedebug(line_s *input, int count, line_s *output, int *output_count, double angle,
                              double distance_tolerance);

// Copies count segments and stores count through count_out.
void fea0_process_copy(const line_s *source, int count, line_s *destination, int *count_out);
// Appends count segments after the destination's *destination_count, never at or past
// capacity, and raises *destination_count by the number appended.
void fea0_process_concatentate(line_s *destination, int *destination_count, const line_s *source, int count,
                               int capacity = 0x7fffffff);

} // namespace nmspce_ptg5
