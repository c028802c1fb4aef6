// 3-D vectors and the rotations built from angles (radians) that the
// homography-from-angles and pose operations use. Vectors are passed as
// three values or three places; no operation keeps state or guards against
// a zero vector or axis. C++ only.
#pragma once

namespace nmspce_ptg5 {

// x1 x2 + y1 y2 + z1 z2.
double dot_product(double x1, double y1, double z1, double x2, double y2, double z2);
// The cross product of the two vectors into (x, y, z).
void cross_product(double x1, double y1, double z1, double x2, double y2, double z2, double *x, double *y,
                   double *z);
// Divides the vector by its length (no test for a zero vector).
void normalize_vector(double *x, double *y, double *z);
// (x, y, z) rotated by angle about the axis (ux, uy, uz), which is used as given (not normalised).
void rotate_about_axis(double x, double y, double z, double ux, double uy, double uz, double angle, double *xp,
                       double *yp, double *zp);
// P, Q and N (three places each) from the angles theta and phi.
void theta_phi_vectors(double theta, double phi, double *p, double *q, double *n);
// As theta_phi_vectors, then P and Q rotated by psi about N.
void theta_phi_psi_vectors(double theta, double phi, double psi, double *p, double *q, double *n);
// U, V, W from alpha and beta, then U and W rotated by gamma about V.
void get_rotation_axis(double alpha, double beta, double gamma, double *u, double *v, double *w);
// U, V, W from alpha and beta, then U and V rotated by gamma about W.
void get_rotation_axis_zaxis(double alpha, double beta, double gamma, double *u, double *v, double *w);

} // namespace nmspce_ptg5
