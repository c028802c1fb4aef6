// The marker library's plane-to-image homography and what it does with one
// (C++ only): mapping points and lines, estimating from four corners (closed
// form), from four general correspondences or by weighted least squares,
// products and inverses, the camera matrix, angles and pose, and homography
// text files. The detector maps the unit square onto each candidate's
// corners with find_forward_homography and samples through
// forward_homography; the rest is the library's programming interface. The
// least-squares store and the text reader are process-wide: one problem and
// one file at a time.
#pragma once

#include <cstdio>

namespace nmspce_ptg5 {

// Nine coefficients, row-major: (x, y) maps to ((h0 x + h1 y + h2) / w, (h3 x + h4 y + h5) / w),
// w = h6 x + h7 y + h8.
struct homography_s {
    double h[9];   // coefficient k is row k / 3, column k % 3
};

// ---- Mapping and simple operations

// Maps (x, y) through H into (X, Y); returns 0, or -1 (outputs untouched) when w <= 0.
int forward_homography(double x, double y, const homography_s *H, double *X, double *Y);
// H times the coefficient column (a, b, c), for the caller's line convention.
void forward_line_homography(double a, double b, double c, const homography_s *H, double *ap, double *bp,
                             double *cp);
// Copies the nine coefficients of from into to.
void copy_homography(const homography_s *from, homography_s *to);
// out = A x B (out may be A or B); returns 0.
int multiply_homog_matrices(const homography_s *A, const homography_s *B, homography_s *out);
// out = H^-1 (out may be H); returns 0, or -1 (out untouched) when the determinant is exactly 0.0.
int find_inverse_homography(const homography_s *H, homography_s *out);
// Divides all nine coefficients by the square root of the sum of their squares.
void normalize_homography(homography_s *H);
// Copies coefficient k to index k + 4 of a flat matrix of order 3 (13 doubles).
void homog2matrix(const homography_s *H, double *flat);
// Copies index k + 4 of a flat matrix of order 3 back to coefficient k.
void matrix2homog(const double *flat, homography_s *H);
// Prints the three rows with six decimals on standard output.
void printf_homography(const homography_s *H);
// Prints the three rows with fifteen decimals on standard output.
void printf_homography_16(const homography_s *H);

// ---- Estimation

// Puts the corners in clockwise screen order by one pass of four tests; returns 1 if it swapped any.
int fix_clockwise_ordering(double *x1, double *y1, double *x2, double *y2, double *x3, double *y3, double *x4,
                           double *y4);
// Swaps corners 3 and 4 of a bow-tie ("Swap 3&4" on standard output) and returns 1, else 0;
// *flag is 1 when the turn at corner 2 was non-negative before any change.
int fix_butterfly(double *x1, double *y1, double *x2, double *y2, double *x3, double *y3, double *x4, double *y4,
                  unsigned char *flag);
// H (h8 = 1) mapping (0, 0), (width, 0), (width, height), (0, height) onto the corners put
// in clockwise order; the caller's corners are not changed.
void find_forward_homography(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                             double y4, double width, double height, homography_s *H);
// As find_forward_homography, but only a bow-tie is repaired (corners 3 and 4 swapped).
void find_forward_homography_nocwcheck(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                       double y4, double width, double height, homography_s *H);
// H (h8 = 1) mapping each source point (sxi, syi) onto the image point (xi, yi), by the inverse
// of the 8 x 8 system; returns 0, or -1 (H untouched) when its determinant is exactly 0.0.
int find_nonsquare_homography(double x1, double y1, double sx1, double sy1, double x2, double y2, double sx2,
                              double sy2, double x3, double y3, double sx3, double sy3, double x4, double y4,
                              double sx4, double sy4, homography_s *H);
// As find_nonsquare_homography, solved in single precision; returns 0, or -1 (H untouched)
// when the elimination reported a singular system.
int find_nonsquare_homography_gauss(double x1, double y1, double sx1, double sy1, double x2, double y2,
                                    double sx2, double sy2, double x3, double y3, double sx3, double sy3,
                                    double x4, double y4, double sx4, double sy4, homography_s *H);

// Empties the least-squares store and makes room for n points (clamped to 0..2,500).
void clear_find_least_squares_homography(int n);
// Adds the correspondence (sx, sy) -> (x, y) with weight; returns 0, or -1 with a message
// when the store's room is used up.
int find_least_squares_homography_add_point(double x, double y, double sx, double sy, double weight);
// H (h8 = 1) by weighted least squares over the stored points; returns 0, or -1 (H untouched)
// when the elimination reported a singular system.
int find_least_squares_homography(homography_s *H);
// Nothing to release: the store is static.
void destroy_find_least_squares_homography(void);

// ---- Camera matrix, angles and pose

// H' = K^-1 H scaled so its first column has length 1; warns and leaves H' when fx or fy is 0.0.
void homography_remove_k_matrix(double fx, double fy, double cx, double cy, const homography_s *H,
                                homography_s *Hp);
// H' = K H scaled so its first column has length 1; warns and leaves H' when fx or fy is 0.0.
void homography_add_k_matrix(double fx, double fy, double cx, double cy, const homography_s *H, homography_s *Hp);
// Three angles in degrees read from H's first two columns.
void homography_to_angles(const homography_s *H, double *a1, double *a2, double *a3);
// The third column as (t1, t2, t3), then the angles of homography_to_angles.
void homography_extract_pose_phi_theta_psi(const homography_s *H, double *t1, double *t2, double *t3, double *a1,
                                           double *a2, double *a3);
// The pattern's rotation (row by row) and the camera's position in pattern coordinates.
void homography_extract_pose_pattern2camera(const homography_s *H, double *p1, double *p2, double *p3, double *r11,
                                            double *r12, double *r13, double *r21, double *r22, double *r23,
                                            double *r31, double *r32, double *r33);
// The homography of a plane seen at the angles theta, phi, psi (degrees) and distance d.
void angles2hm(double theta, double phi, double psi, double d, double fx, double fy, int width, int height,
               homography_s *H);
// The homography with columns U and V of get_rotation_axis (angles in degrees) and (tx, ty, tz).
void angles2hm_pattern(double alpha, double beta, double gamma, double tx, double ty, double tz, homography_s *H);

// ---- Homography text files

// Sizes of the text reader's line buffer and field buffers, terminators included.
constexpr int READ_LINE_SIZE = 1024;
constexpr int READ_FIELD_SIZE = 64;

// The file read_line reads from (null when none).
extern FILE *READ_LINE_IN;

// Writes H's three rows to path (through a temporary file renamed over it); 0, or -1 with a message.
int write_homography(const char *path, const homography_s *H);
// As write_homography after the comment line "//comment" (line breaks written as blanks).
int write_homography2(const char *path, const homography_s *H, const char *comment);
// Reads three data lines of path into H; returns 0, or 1 (with a message when rows are missing).
int read_homography(const char *path, homography_s *H);
// Reads the next data line of READ_LINE_IN into buffer (READ_LINE_SIZE chars, longer lines cut);
// returns 0, or 1 at the end of the file with nothing read.
int read_line(char *buffer);
// Splits line into at most nine fields (READ_FIELD_SIZE chars each, longer ones cut), the ninth
// taking the rest of the line; returns the number stored, 1 to 9.
int break_line(const char *line, char *e1, char *e2, char *e3, char *e4, char *e5, char *e6, char *e7, char *e8,
               char *e9);
// Moves the first field of line into word (READ_FIELD_SIZE chars); returns 1, or 0 for a blank line.
int break_line_first_element(char *line, char *word);
// Moves the first non-blank character of line into *c; returns 1, or 0 for a blank line.
int break_line_first_char(char *line, char *c);

} // namespace nmspce_ptg5
