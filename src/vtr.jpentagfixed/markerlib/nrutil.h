// The marker library's offset-indexed vectors, matrices and views, and its
// run-time error report. A vector over nl..nh sits in one block of
// nh - nl + 2 elements whose first element is spare; a matrix has a row
// pointer block and one contiguous data block, each with a spare first
// entry. Every allocation returns null when memory is exhausted, after the
// report: callers test it. Used by the solvers and the homography estimators. C++ only.
#pragma once

#include <cstdint>

namespace nmspce_ptg5 {

// Writes "Numerical Recipes run-time error..." and the message on standard error; returns.
void nrerror(const char *error_text);

// A float vector with valid elements nl..nh; null when memory is exhausted.
float *vector(int32_t nl, int32_t nh);
// A 32-bit integer vector with valid elements nl..nh; null when memory is exhausted.
int32_t *ivector(int32_t nl, int32_t nh);
// A byte vector with valid elements nl..nh; null when memory is exhausted.
unsigned char *cvector(int32_t nl, int32_t nh);
// A 32-bit unsigned vector with valid elements nl..nh; null when memory is exhausted.
uint32_t *lvector(int32_t nl, int32_t nh);
// A double vector with valid elements nl..nh; null when memory is exhausted.
double *dvector(int32_t nl, int32_t nh);

// Releases a vector made with the same nl (null is ignored; nh is unused).
void free_vector(float *v, int32_t nl, int32_t nh);
// Releases an integer vector made with the same nl (null is ignored).
void free_ivector(int32_t *v, int32_t nl, int32_t nh);
// Releases a byte vector made with the same nl (null is ignored).
void free_cvector(unsigned char *v, int32_t nl, int32_t nh);
// Releases an unsigned vector made with the same nl (null is ignored).
void free_lvector(uint32_t *v, int32_t nl, int32_t nh);
// Releases a double vector made with the same nl (null is ignored).
void free_dvector(double *v, int32_t nl, int32_t nh);

// A float matrix over rows nrl..nrh, columns ncl..nch; null when memory is exhausted.
float **matrix(int32_t nrl, int32_t nrh, int32_t ncl, int32_t nch);
// A double matrix over rows nrl..nrh, columns ncl..nch; null when memory is exhausted.
double **dmatrix(int32_t nrl, int32_t nrh, int32_t ncl, int32_t nch);
// A 32-bit integer matrix over rows nrl..nrh, columns ncl..nch; null when memory is exhausted.
int32_t **imatrix(int32_t nrl, int32_t nrh, int32_t ncl, int32_t nch);
// Releases a float matrix made with the same bounds (null is ignored).
void free_matrix(float **m, int32_t nrl, int32_t nrh, int32_t ncl, int32_t nch);
// Releases a double matrix made with the same bounds (null is ignored).
void free_dmatrix(double **m, int32_t nrl, int32_t nrh, int32_t ncl, int32_t nch);
// Releases an integer matrix made with the same bounds (null is ignored).
void free_imatrix(int32_t **m, int32_t nrl, int32_t nrh, int32_t ncl, int32_t nch);

// A view of a's rows oldrl..oldrh, columns oldcl..och renumbered from newrl, newcl; shares a's data.
float **submatrix(float **a, int32_t oldrl, int32_t oldrh, int32_t oldcl, int32_t oldch, int32_t newrl,
                  int32_t newcl);
// Releases a view's row pointers only (null is ignored).
void free_submatrix(float **b, int32_t nrl, int32_t nrh, int32_t ncl, int32_t nch);
// Row pointers over the row-after-row array a, element (nrl, ncl) being a[0]; null when exhausted.
float **convert_matrix(float *a, int32_t nrl, int32_t nrh, int32_t ncl, int32_t nch);
// Releases the row pointers of convert_matrix only (null is ignored).
void free_convert_matrix(float **b, int32_t nrl, int32_t nrh, int32_t ncl, int32_t nch);
// A three-index float array, third index fastest; null when memory is exhausted.
float ***f3tensor(int32_t nrl, int32_t nrh, int32_t ncl, int32_t nch, int32_t ndl, int32_t ndh);
// Releases a tensor made with the same bounds (null is ignored).
void free_f3tensor(float ***t, int32_t nrl, int32_t nrh, int32_t ncl, int32_t nch, int32_t ndl, int32_t ndh);

} // namespace nmspce_ptg5
