// The camera matrix, angles and pose read out of a homography, and
// homographies built from angles. Degrees convert through 3.1415927, not
// the exact pi: the identity's first angle is 89.9999987, and callers
// compare with that.
#include "vtr.jpentagfixed/markerlib/homography.h"

#include <cmath>
#include <cstdio>

#include "vtr.jpentagfixed/markerlib/nrmatrix.h"
#include "vtr.jpentagfixed/markerlib/rotation.h"

namespace nmspce_ptg5 {

namespace {

constexpr double k_pi = 3.1415927;
constexpr double k_deg_to_rad = 0.01745329277777778;   // k_pi / 180
constexpr double k_flat_angle = 0.1;                    // a column this flat reads as 90 degrees

double deg(double r) { return r * 180 / k_pi; }

// False after the warning when the camera matrix has a zero focal length.
bool focal_lengths_usable(double fx, double fy)
{
    if (fx == 0.0) {
        printf("WARNING: Fx=0.0\n");
        return false;
    }
    if (fy == 0.0) {
        printf("WARNING: Fy=0.0\n");
        return false;
    }
    return true;
}

// Hp = k x H (k a flat matrix of order 3), scaled so that the first column has length 1.
void times_camera(const double *k, const homography_s *H, homography_s *Hp)
{
    double h[13], m[13];
    homog2matrix(H, h);
    multiply_matrices(k, h, m, 3);
    double s = std::sqrt(m[4] * m[4] + m[7] * m[7] + m[10] * m[10]);
    for (int i = 4; i <= 12; i++)
        m[i] /= s;
    matrix2homog(m, Hp);
}

// A flat matrix of order 3 from its rows.
void flat3(double *m, double a, double b, double c, double d, double e, double f, double g, double h, double i)
{
    const double rows[9] = {a, b, c, d, e, f, g, h, i};
    for (int k = 0; k < 9; k++)
        m[k + 4] = rows[k];
}

// The elevation of a unit column in degrees, 90 when it lies nearly along z.
double elevation(const double *c)
{
    double planar = std::sqrt(c[0] * c[0] + c[1] * c[1]);
    return planar < k_flat_angle ? 90 : deg(std::atan(c[2] / planar));
}

void unit_column(const homography_s *H, int col, double *c)
{
    c[0] = H->h[col], c[1] = H->h[col + 3], c[2] = H->h[col + 6];
    normalize_vector(&c[0], &c[1], &c[2]);
}

} // namespace

void homography_remove_k_matrix(double fx, double fy, double cx, double cy, const homography_s *H,
                                homography_s *Hp)
{
    if (!focal_lengths_usable(fx, fy))
        return;
    double kinv[13];
    flat3(kinv, 1 / fx, 0, -cx / fx, 0, 1 / fy, -cy / fy, 0, 0, 1);
    times_camera(kinv, H, Hp);
}

void homography_add_k_matrix(double fx, double fy, double cx, double cy, const homography_s *H, homography_s *Hp)
{
    if (!focal_lengths_usable(fx, fy))
        return;
    double k[13];
    flat3(k, fx, 0, cx, 0, fy, cy, 0, 0, 1);
    times_camera(k, H, Hp);
}

void homography_to_angles(const homography_s *H, double *a1, double *a2, double *a3)
{
    double c1[3], c2[3];
    unit_column(H, 0, c1);
    unit_column(H, 1, c2);
    double first = deg(std::atan2(c2[1], c2[0]));
    *a1 = first < 0 ? first + 360 : first;
    *a2 = elevation(c2);
    *a3 = elevation(c1);
}

void homography_extract_pose_phi_theta_psi(const homography_s *H, double *t1, double *t2, double *t3, double *a1,
                                           double *a2, double *a3)
{
    *t1 = H->h[2];
    *t2 = H->h[5];
    *t3 = H->h[8];
    homography_to_angles(H, a1, a2, a3);
}

void homography_extract_pose_pattern2camera(const homography_s *H, double *p1, double *p2, double *p3, double *r11,
                                            double *r12, double *r13, double *r21, double *r22, double *r23,
                                            double *r31, double *r32, double *r33)
{
    double r1[3], r2[3], r3[3];
    unit_column(H, 0, r1);
    unit_column(H, 1, r2);
    cross_product(r1[0], r1[1], r1[2], r2[0], r2[1], r2[2], &r3[0], &r3[1], &r3[2]);
    const double t[3] = {H->h[2], H->h[5], H->h[8]};
    *r11 = r1[0], *r12 = r2[0], *r13 = r3[0];
    *r21 = r1[1], *r22 = r2[1], *r23 = r3[1];
    *r31 = r1[2], *r32 = r2[2], *r33 = r3[2];
    *p1 = -dot_product(r1[0], r1[1], r1[2], t[0], t[1], t[2]);
    *p2 = -dot_product(r2[0], r2[1], r2[2], t[0], t[1], t[2]);
    *p3 = -dot_product(r3[0], r3[1], r3[2], t[0], t[1], t[2]);
}

void angles2hm(double theta, double phi, double psi, double d, double fx, double fy, int width, int height,
               homography_s *H)
{
    double p[3], q[3], n[3];
    theta_phi_psi_vectors(theta * k_deg_to_rad, phi * k_deg_to_rad, psi * k_deg_to_rad, p, q, n);
    double cx = width / 2, cy = height / 2;
    double *h = H->h;
    h[0] = cx * (-n[0]) - fx * q[0];
    h[1] = cx * (-n[1]) - fx * q[1];
    h[2] = cx * d;
    h[3] = cy * (-n[0]) - fy * p[0];
    h[4] = cy * (-n[1]) - fy * p[1];
    h[5] = cy * d;
    h[6] = -n[0];
    h[7] = -n[1];
    h[8] = d;
}

void angles2hm_pattern(double alpha, double beta, double gamma, double tx, double ty, double tz, homography_s *H)
{
    double u[3], v[3], w[3];
    get_rotation_axis(alpha * k_deg_to_rad, beta * k_deg_to_rad, gamma * k_deg_to_rad, u, v, w);
    double *h = H->h;
    h[0] = u[0], h[1] = v[0], h[2] = tx;
    h[3] = u[1], h[4] = v[1], h[5] = ty;
    h[6] = u[2], h[7] = v[2], h[8] = tz;
}

} // namespace nmspce_ptg5
