// Affine matrix records and their conversion to and from the toolkit's
// transform. The combining operations go through the toolkit's transform
// (32-bit floats), so matrices read back from contexts and records agree.
#include "jpatcherlib/graphics/jgraphics_matrix.h"

#include <cmath>

#include "jpatcherlib/graphics/jgraphics_toolkit.h"

// Moves six coefficients between the double record and juce::AffineTransform, and builds the
// record operations on that round trip. The initialisers write the record directly, while
// translate, scale and rotate go through matrix_append, which converts, composes and writes back.
// No state is kept between calls; the caller owns the records.
juce::AffineTransform juce_matrix_from_matrix(const t_jmatrix *m)
{
    return {(float)m->xx, (float)m->xy, (float)m->x0, (float)m->yx, (float)m->yy, (float)m->y0};
}

void matrix_from_juce_matrix(const juce::AffineTransform &t, t_jmatrix *m)
{
    m->xx = t.mat00;
    m->xy = t.mat01;
    m->x0 = t.mat02;
    m->yx = t.mat10;
    m->yy = t.mat11;
    m->y0 = t.mat12;
}

t_jmatrix *jgraphics_matrix_init(t_jmatrix *m, double xx, double yx, double xy, double yy, double x0, double y0)
{
    *m = {xx, yx, xy, yy, x0, y0};
    return m;
}

void jgraphics_matrix_init_identity(t_jmatrix *m)
{
    jgraphics_matrix_init(m, 1, 0, 0, 1, 0, 0);
}

void jgraphics_matrix_init_translate(t_jmatrix *m, double tx, double ty)
{
    jgraphics_matrix_init(m, 1, 0, 0, 1, tx, ty);
}

void jgraphics_matrix_init_scale(t_jmatrix *m, double sx, double sy)
{
    jgraphics_matrix_init(m, sx, 0, 0, sy, 0, 0);
}

void jgraphics_matrix_init_rotate(t_jmatrix *m, double angle)
{
    // At a quarter turn c is 0 and s is 1, so the point (1, 0) maps to (0, 1).
    double c = std::cos(angle), s = std::sin(angle);
    jgraphics_matrix_init(m, c, s, -s, c, 0, 0);
}

// m followed by t: t acts on what m produced.
static void matrix_append(t_jmatrix *m, const juce::AffineTransform &t)
{
    matrix_from_juce_matrix(juce_matrix_from_matrix(m).followedBy(t), m);
}

void jgraphics_matrix_translate(t_jmatrix *m, double tx, double ty)
{
    matrix_append(m, juce::AffineTransform::translation((float)tx, (float)ty));
}

void jgraphics_matrix_scale(t_jmatrix *m, double sx, double sy)
{
    matrix_append(m, juce::AffineTransform::scale((float)sx, (float)sy));
}

void jgraphics_matrix_rotate(t_jmatrix *m, double angle)
{
    matrix_append(m, juce::AffineTransform::rotation((float)angle));
}

void jgraphics_matrix_invert(t_jmatrix *m)
{
    juce::AffineTransform t = juce_matrix_from_matrix(m);
    // An exact test on a 32-bit product: factors of 1e-30 on both axes underflow to 0 and count as
    // singular.
    if (t.getDeterminant() == 0.0f)
        return;
    matrix_from_juce_matrix(t.inverted(), m);
}

void jgraphics_matrix_multiply(t_jmatrix *result, const t_jmatrix *a, const t_jmatrix *b)
{
    // Both inputs are converted before result is written, which lets it alias either. With a
    // scaling by 2 and b a move by 10, x = 3 gives 16.
    matrix_from_juce_matrix(juce_matrix_from_matrix(a).followedBy(juce_matrix_from_matrix(b)), result);
}

void jgraphics_matrix_transform_point(const t_jmatrix *m, double *x, double *y)
{
    float fx = (float)*x, fy = (float)*y;
    juce_matrix_from_matrix(m).transformPoint(fx, fy);
    *x = fx;
    *y = fy;
}
