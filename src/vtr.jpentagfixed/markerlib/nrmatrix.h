// The marker library's linear solvers: Gauss-Jordan elimination with full
// pivoting on offset-indexed float matrices, and the flat square matrices of
// doubles with 1-based rows and columns (element (i, j) of order n at index
// i * n + j, so an array of n * n + n + 1 doubles) that the homography
// estimators move their systems into. Reports go to standard error through
// nrerror; no operation keeps state. C++ only.
#pragma once

namespace nmspce_ptg5 {

// Inverts a (rows and columns 1..n) in place and replaces each column of b (1..n x 1..m)
// by its solution; a singular matrix is reported and the elimination goes on.
void gaussj(float **a, int n, float **b, int m);

// Writes the inverse of the flat matrix a into ainv and the solution of a x = b into the
// 1-based x, in single precision; a and b are not changed.
void nrmatrix_solve(const double *a, const double *b, int n, double *ainv, double *x);

// The determinant of the flat matrix a of order n by cofactors; 0.0 after a message below order 2.
double det(const double *a, int n);

// Writes the inverse of the flat matrix a into ainv; returns 1, or 0 (ainv untouched) when the
// determinant is exactly 0.0 or the order is above 14.
int inverse(const double *a, double *ainv, int n);

// Writes into out (order n - 1) the flat matrix a of order n without row `row` and column `col`.
void shrink(const double *a, double *out, int col, int row, int n);

// out = a x b for flat matrices of order n; out must be distinct from a and b.
void multiply_matrices(const double *a, const double *b, double *out, int n);

// Prints the flat matrix a of order n on standard output, one row a line.
void print_matrix(const double *a, int n);

} // namespace nmspce_ptg5
