// 3-D vectors and rotations built from angles, for the homography-from-
// angles and pose operations. The rotation uses its axis as given: the
// diagonal terms are written so that they equal the textbook form only for
// an axis of length 1, and callers rely on that form.
#include "vtr.jpentagfixed/markerlib/rotation.h"

#include <cmath>

namespace nmspce_ptg5 {

namespace {

// Replaces the vector v (three places) by v rotated by angle about the axis.
void rotate_in_place(double *v, const double *axis, double angle)
{
    rotate_about_axis(v[0], v[1], v[2], axis[0], axis[1], axis[2], angle, &v[0], &v[1], &v[2]);
}

void set3(double *v, double x, double y, double z)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

} // namespace

double dot_product(double x1, double y1, double z1, double x2, double y2, double z2)
{
    return x1 * x2 + y1 * y2 + z1 * z2;
}

void cross_product(double x1, double y1, double z1, double x2, double y2, double z2, double *x, double *y,
                   double *z)
{
    double cx = y1 * z2 - z1 * y2, cy = z1 * x2 - x1 * z2, cz = x1 * y2 - y1 * x2;
    *x = cx;
    *y = cy;
    *z = cz;
}

void normalize_vector(double *x, double *y, double *z)
{
    double n = std::sqrt(*x * *x + *y * *y + *z * *z);
    *x /= n;
    *y /= n;
    *z /= n;
}

void rotate_about_axis(double x, double y, double z, double ux, double uy, double uz, double angle, double *xp,
                       double *yp, double *zp)
{
    double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    double rx = ((uy * uy + uz * uz) * c + ux * ux) * x + (ux * uy * t - uz * s) * y + (ux * uz * t + uy * s) * z;
    double ry = (ux * uy * t + uz * s) * x + ((ux * ux + uz * uz) * c + uy * uy) * y + (uy * uz * t - ux * s) * z;
    double rz = (ux * uz * t - uy * s) * x + (uy * uz * t + ux * s) * y + ((ux * ux + uy * uy) * c + uz * uz) * z;
    *xp = rx;
    *yp = ry;
    *zp = rz;
}

void theta_phi_vectors(double theta, double phi, double *p, double *q, double *n)
{
    set3(p, -std::sin(theta) * std::cos(phi), std::cos(theta) * std::cos(phi), -std::sin(phi));
    set3(q, -std::cos(theta), -std::sin(theta), 0);
    set3(n, -std::sin(theta) * std::sin(phi), std::cos(theta) * std::sin(phi), std::cos(phi));
}

void theta_phi_psi_vectors(double theta, double phi, double psi, double *p, double *q, double *n)
{
    theta_phi_vectors(theta, phi, p, q, n);
    rotate_in_place(p, n, psi);
    rotate_in_place(q, n, psi);
}

void get_rotation_axis(double alpha, double beta, double gamma, double *u, double *v, double *w)
{
    set3(u, std::sin(alpha), -std::cos(alpha), 0);
    set3(v, std::cos(alpha) * std::cos(beta), std::sin(alpha) * std::cos(beta), std::sin(beta));
    set3(w, -std::cos(alpha) * std::sin(beta), -std::sin(alpha) * std::sin(beta), std::cos(beta));
    rotate_in_place(u, v, gamma);
    rotate_in_place(w, v, gamma);
}

void get_rotation_axis_zaxis(double alpha, double beta, double gamma, double *u, double *v, double *w)
{
    set3(u, -std::cos(alpha), std::sin(alpha), 0);
    set3(v, -std::sin(alpha) * std::sin(beta), -std::cos(alpha) * std::sin(beta), std::cos(beta));
    set3(w, std::sin(alpha) * std::cos(beta), std::cos(alpha) * std::cos(beta), std::sin(beta));
    rotate_in_place(u, w, gamma);
    rotate_in_place(v, w, gamma);
}

} // namespace nmspce_ptg5
