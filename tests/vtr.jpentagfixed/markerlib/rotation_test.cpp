// 3-D vectors and rotations from angles: the rotation's form for axes that
// are not unit length, and the vector triples from angles.
#include "vtr.jpentagfixed/markerlib/rotation.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nmspce_ptg5;

namespace {

void expect_vec(const double *v, double x, double y, double z)
{
    EXPECT_NEAR(v[0], x, 1e-12);
    EXPECT_NEAR(v[1], y, 1e-12);
    EXPECT_NEAR(v[2], z, 1e-12);
}

} // namespace

TEST(Rotation, VectorProducts)
{
    EXPECT_EQ(dot_product(1, 2, 3, 4, -5, 6), 12);
    double v[3];
    cross_product(1, 0, 0, 0, 1, 0, &v[0], &v[1], &v[2]);
    expect_vec(v, 0, 0, 1);
    double x = 3, y = 0, z = 4;
    normalize_vector(&x, &y, &z);
    EXPECT_DOUBLE_EQ(x, 0.6);
    EXPECT_DOUBLE_EQ(z, 0.8);
}

TEST(Rotation, AboutAnAxisAsGiven)
{
    double v[3];
    rotate_about_axis(1, 0, 0, 0, 0, 1, M_PI / 2, &v[0], &v[1], &v[2]);
    expect_vec(v, 0, 1, 0);
    // An axis of length 2 with angle 0: the diagonal becomes 4, not 1.
    rotate_about_axis(1, 1, 1, 0, 0, 2, 0, &v[0], &v[1], &v[2]);
    expect_vec(v, 4, 4, 4);
}

TEST(Rotation, VectorsFromAngles)
{
    double p[3], q[3], n[3];
    theta_phi_vectors(0, 0, p, q, n);
    expect_vec(p, 0, 1, 0);
    expect_vec(q, -1, 0, 0);
    expect_vec(n, 0, 0, 1);
    theta_phi_psi_vectors(0, 0, M_PI / 2, p, q, n);   // P and Q turn a quarter about N
    expect_vec(p, -1, 0, 0);
    expect_vec(q, 0, -1, 0);
    expect_vec(n, 0, 0, 1);

    double u[3], v[3], w[3];
    get_rotation_axis(0, 0, 0, u, v, w);
    expect_vec(u, 0, -1, 0);
    expect_vec(v, 1, 0, 0);
    expect_vec(w, 0, 0, 1);
    get_rotation_axis(0, 0, M_PI / 2, u, v, w);       // U and W turn about V
    expect_vec(u, 0, 0, -1);
    expect_vec(v, 1, 0, 0);
    expect_vec(w, 0, -1, 0);
    get_rotation_axis_zaxis(0, 0, M_PI / 2, u, v, w); // U and V turn about W
    expect_vec(u, 0, 0, 1);
    expect_vec(v, 1, 0, 0);
    expect_vec(w, 0, 1, 0);
}
