// The compositor's 3 x 3 kit in single precision (C++ only): the inverse, the two
// products, the placement of an overlay on its marker (moved and scaled in
// units of the marker's side) and its lift off the marker's plane; and a
// double-precision homography estimate from point pairs with the one-sided
// Jacobi decomposition it rests on. A matrix is nine floats, row after row,
// mapping (x, y) to ((m0 x + m1 y + m2) / w, (m3 x + m4 y + m5) / w) with
// w = m6 x + m7 y + m8; a product A x B applied to a point applies B first.
// The estimate works in the compositor's shared buffers; everything else
// uses its arguments alone.
#pragma once

// Writes the inverse of m0..m8 through i0..i8 and returns 0; returns -1 and writes nothing
// when the determinant is zero or not a number.
int invert_3x3_matrix(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
                      float *i0, float *i1, float *i2, float *i3, float *i4, float *i5, float *i6, float *i7,
                      float *i8);
// A becomes A x B; B is unchanged. A and B are different arrays.
void postmultiply_3x3_matrices(float *A, const float *B);
// B becomes A x B; A is unchanged. A and B are different arrays.
void premultiply_3x3_matrices(const float *A, float *B);

// H placed for an overlay: a point (u, v) of the overlay's unit square reaches H as
// ((u - 0.5) / xdivisor + xoffset + 0.5, (v - 0.5) / ydivisor + yoffset + 0.5). A divisor
// product of zero (or not a number) leaves the scaling out. result may not be H.
void adjust_homography(const float *H, float xoffset, float yoffset, float xdivisor, float ydivisor, float *result);
// H with its plane moved by d along the plane's normal, H read as the pose of a plane seen by a
// camera of focal length f: only coefficients 2, 5 and 8 change, and a plain copy results when
// either of the first two columns has no length. result may not be H.
void adjust_homography_for_height(const float *H, float f, float d, float *result);

// One-sided Jacobi decomposition of the nRow x nCol matrix in rows 0..nRow-1 of W (doubles,
// row-major, nRow + nCol rows of nCol): on return those rows hold the input times V, rows nRow
// onward hold V, and Z[j] (nCol doubles) the squared norm of column j, ordered by decreasing
// singular value at convergence. Stops after at most max(nCol / 4, 6) + 1 sweeps; returns the
// number of sweeps run.
int SVD(double *W, double *Z, int nRow, int nCol);
// The homography carrying the src points onto the dst points (x and y of pair i at 2i and
// 2i + 1; both arrays hold at least five pairs, as pair 4 is always read) into h, up to a
// factor: nine equations (both of pairs 0 to 3, the first of pair 4) solved in the set-up
// compositor's buffers. Returns 0, or -1 with h untouched when n is outside 4..9 or the
// compositor is not set up.
int estimateHomographySVD(double *h, const float *dst, const float *src, int n);
