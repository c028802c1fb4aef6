// The edge stage of the marker detector: a grey image becomes directed
// straight edge segments. Two sweeps (horizontal gradients row by row,
// vertical gradients column by column) keep the local gradient maxima,
// link them into contours per polarity and split each contour of seven
// points or more into segments by a growing least-squares fit. The
// buffers are process-wide, sized once by `init_featype0_find` for the
// full frame and reused by every resolution pass; one detection runs at
// a time. C++ only.
#pragma once

namespace nmspce_ptg5 {

// One directed edge segment, in pixels of the pass's image (x right, y down).
struct line_s {
    double a, b, c;   // a x + b y + c = 0 with a^2 + b^2 = 1
    double x0, y0;    // start point
    double x1, y1;    // end point; walking from the start, the darker side is on the screen-left
};

// One edge point.
struct point_s {
    int x, y;   // column and row of the gradient maximum
    int next;   // index of the contour's following point (meaningless for its last point)
};

// One contour of edge points.
struct chain_s {
    int first, last;   // indices of its first and last point
    int num_points;
};

// The widest and tallest image the stage takes.
constexpr int FEATYPE0_MAX_SIZE = 4094;

// Progress lines of featype0_find on standard output when set; nothing sets it.
extern unsigned char fea0_find_debug_on;

// Allocates the stage's buffers for images up to width x height; 0, or -1 when the size is
// refused (not 1..4094 each) or a buffer could not be had (its text printed). Frees earlier buffers.
int init_featype0_find(int width, int height);
// Prints the gradient buffers' addresses, then frees every buffer; the stage is then unusable.
void close_featype0_find();

// Finds the segments of a grey image (width bytes a row) and writes at most max_lines of them
// to lines; returns their number. 0 when the stage is not initialised or the image is larger
// than initialised. debug_image (width x height) is written only by debug modes >= 0; the
// trailing unused int is not read.
int featype0_find(const unsigned char *image, int width, int height, unsigned char *debug_image, int debug_mode,
                  line_s *lines, int unused, int max_lines = 30000);

// Splits the contour of count points starting at points[start] into segments appended at
// lines[*num_lines] (never at or past max_lines), raising *num_lines; returns how many.
// fit_y_on_x 1 fits y as a function of x; reverse 1 runs each segment against the contour.
int chain2lines_thesis96_fast_float(const point_s *points, int start, int count, unsigned char fit_y_on_x,
                                    unsigned char reverse, line_s *lines, int *num_lines,
                                    unsigned char *debug_image, int width, int height, int debug_mode,
                                    int max_lines = 30000);

// Copies the seven values of count segments; stores count through count_out and returns it.
int fea0_find_list_copy(const line_s *source, int count, line_s *destination, int *count_out);
// Debug drawing of segments into an image: draws nothing.
void draw_fea0s(unsigned char *image, int width, int height, const line_s *lines, int count,
                unsigned char value, double scale, double offset);
// Prints the message unchanged, with no line end added.
void lf_fatal(const char *message);

} // namespace nmspce_ptg5
