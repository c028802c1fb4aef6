// The compositor's 3 x 3 operations, in single precision throughout, in
// the order of operations the overlays' results depend on: the library is
// built without contraction, so that a frame comes out alike on every
// machine.
#include "vtr.jpentagfixed/pentag_homography.h"

#include <cmath>
#include <cstring>

namespace {

// r = A x B, neither operand being r.
void multiply(const float *A, const float *B, float *r)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[3 * i + j] = A[3 * i] * B[j] + A[3 * i + 1] * B[3 + j] + A[3 * i + 2] * B[6 + j];
}

void translate_right(float *M, float a, float b)
{
    const float T[9] = {1, 0, a, 0, 1, b, 0, 0, 1};
    postmultiply_3x3_matrices(M, T);
}

} // namespace

int invert_3x3_matrix(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8,
                      float *i0, float *i1, float *i2, float *i3, float *i4, float *i5, float *i6, float *i7,
                      float *i8)
{
    const float D = m0 * (m4 * m8 - m5 * m7) - m1 * (m3 * m8 - m5 * m6) + m2 * (m3 * m7 - m4 * m6);
    if (D == 0.0f || std::isnan(D))
        return -1;
    *i0 = (m4 * m8 - m5 * m7) / D;
    *i1 = (m2 * m7 - m1 * m8) / D;
    *i2 = (m1 * m5 - m2 * m4) / D;
    *i3 = (m5 * m6 - m3 * m8) / D;
    *i4 = (m0 * m8 - m2 * m6) / D;
    *i5 = (m2 * m3 - m0 * m5) / D;
    *i6 = (m3 * m7 - m4 * m6) / D;
    *i7 = (m1 * m6 - m0 * m7) / D;
    *i8 = (m0 * m4 - m1 * m3) / D;
    return 0;
}

void postmultiply_3x3_matrices(float *A, const float *B)
{
    float r[9];
    multiply(A, B, r);
    memcpy(A, r, sizeof r);
}

void premultiply_3x3_matrices(const float *A, float *B)
{
    float r[9];
    multiply(A, B, r);
    memcpy(B, r, sizeof r);
}

void adjust_homography(const float *H, float xoffset, float yoffset, float xdivisor, float ydivisor, float *result)
{
    memcpy(result, H, 9 * sizeof(float));
    translate_right(result, xoffset + 0.5f, yoffset + 0.5f);
    const float product = xdivisor * ydivisor;
    if (product != 0.0f && !std::isnan(product)) {
        const float S[9] = {1.0f / xdivisor, 0, 0, 0, 1.0f / ydivisor, 0, 0, 0, 1};
        postmultiply_3x3_matrices(result, S);
    }
    translate_right(result, -0.5f, -0.5f);
}

void adjust_homography_for_height(const float *H, float f, float d, float *result)
{
    memcpy(result, H, 9 * sizeof(float));
    const float inv_f2 = 1.0f / (f * f);
    const float L1 = std::sqrt(H[0] * H[0] * inv_f2 + H[3] * H[3] * inv_f2 + H[6] * H[6]);
    const float L2 = std::sqrt(H[1] * H[1] * inv_f2 + H[4] * H[4] * inv_f2 + H[7] * H[7]);
    if (L1 == 0.0f || L2 == 0.0f || std::isnan(L1) || std::isnan(L2))
        return;
    // The first two columns, undone from the camera and normalised each by its own length, are
    // the plane's axes; their cross product is its normal.
    const float r1[3] = {H[0] / (f * L1), H[3] / (f * L1), H[6] / L1};
    const float r2[3] = {H[1] / (f * L2), H[4] / (f * L2), H[7] / L2};
    const float r3[3] = {r1[1] * r2[2] - r1[2] * r2[1], r1[2] * r2[0] - r1[0] * r2[2], r1[0] * r2[1] - r1[1] * r2[0]};
    result[2] = H[2] + f * d * r3[0];
    result[5] = H[5] + f * d * r3[1];
    result[8] = H[8] + d * r3[2];
}
