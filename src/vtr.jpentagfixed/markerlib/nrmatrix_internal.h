// Not offered to plug-ins and may change: the solvers with a result, for
// the library's own estimators, which must not report a singular system as
// a solution.
#pragma once

namespace nmspce_ptg5 {

// gaussj; returns 0, or -1 when a singular matrix was reported (or memory ran out).
int gaussj_checked(float **a, int n, float **b, int m);
// nrmatrix_solve; returns 0, or -1 when the elimination reported a singular matrix (or memory ran out).
int nrmatrix_solve_checked(const double *a, const double *b, int n, double *ainv, double *x);

} // namespace nmspce_ptg5
