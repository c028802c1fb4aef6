// The user matrix of a drawing context and conversions between its
// coordinate spaces. Context calls prepend: a new operation acts on user
// coordinates before everything set earlier, and the inverse is kept in step.
#include "jpatcherlib/graphics/jgraphics_path.h"

#include "jpatcherlib/graphics/jgraphics_internal.h"
#include "jpatcherlib/graphics/jgraphics_toolkit.h"

static void convert(const juce::AffineTransform &t, double *x, double *y)
{
    // The toolkit's transforms work in floats, so results carry float precision even though the
    // interface uses doubles.
    float fx = (float)*x, fy = (float)*y;
    t.transformPoint(fx, fy);
    *x = fx;
    *y = fy;
}

void jgraphics_user_to_device(t_jgraphics *g, double *x, double *y)
{
    // Stops at device space; the zoom and position held in device_transform are left out, unlike
    // in jgraphics_user_to_screen.
    convert(g->state->user_to_device, x, y);
}

void jgraphics_device_to_user(t_jgraphics *g, double *x, double *y)
{
    convert(g->state->device_to_user, x, y);
}

juce::AffineTransform jgraphics_get_user_to_screen_transform(t_jgraphics *g)
{
    // The user matrix must come first: device_transform expects points that are already in device
    // units.
    return g->state->user_to_device.followedBy(g->state->device_transform);
}

void jgraphics_user_to_screen(t_jgraphics *g, double *x, double *y)
{
    convert(jgraphics_get_user_to_screen_transform(g), x, y);
}

void jgraphics_screen_to_user(t_jgraphics *g, double *x, double *y)
{
    // device_to_user undoes the user matrix alone, so the combined transform is inverted afresh on
    // each call.
    convert(jgraphics_get_user_to_screen_transform(g).inverted(), x, y);
}

// op acts on user coordinates first; undo is its inverse, applied last on
// the way back.
static void prepend(t_jgraphics *g, const juce::AffineTransform &op, const juce::AffineTransform &undo)
{
    t_jgraphics_state &st = *g->state;
    // After translate(10, 0) and then scale(2, 2), user point (1, 1) is scaled to (2, 2) and then
    // moved to (12, 2). The inverse takes (12, 2) back to (2, 2) and then to (1, 1).
    st.user_to_device = op.followedBy(st.user_to_device);
    st.device_to_user = st.device_to_user.followedBy(undo);
}

void jgraphics_translate(t_jgraphics *g, double tx, double ty)
{
    prepend(g, juce::AffineTransform::translation((float)tx, (float)ty),
            juce::AffineTransform::translation((float)-tx, (float)-ty));
}

void jgraphics_scale(t_jgraphics *g, double sx, double sy)
{
    // The undo holds the reciprocals: scale(2, 4) is reversed by scale(0.5, 0.25).
    prepend(g, juce::AffineTransform::scale((float)sx, (float)sy),
            juce::AffineTransform::scale((float)(1 / sx), (float)(1 / sy)));
}

void jgraphics_rotate(t_jgraphics *g, double angle)
{
    // The angle is in radians; turning by its negative is the exact undo.
    prepend(g, juce::AffineTransform::rotation((float)angle), juce::AffineTransform::rotation((float)-angle));
}

void jgraphics_transform(t_jgraphics *g, const t_jmatrix *matrix)
{
    t_jgraphics_state &st = *g->state;
    // Prepends like the calls above, but a general matrix brings no ready-made undo, so the
    // inverse is worked out from the new product.
    st.user_to_device = juce_matrix_from_matrix(matrix).followedBy(st.user_to_device);
    st.device_to_user = st.user_to_device.inverted();
}

void jgraphics_set_matrix(t_jgraphics *g, const t_jmatrix *matrix)
{
    t_jgraphics_state &st = *g->state;
    // Replaces everything accumulated so far instead of prepending. device_transform is not
    // touched, so zoom and position still apply.
    st.user_to_device = juce_matrix_from_matrix(matrix);
    st.device_to_user = st.user_to_device.inverted();
}

void jgraphics_get_matrix(t_jgraphics *g, t_jmatrix *matrix)
{
    // Gives the user matrix without the device transform, in the form jgraphics_set_matrix takes,
    // so a caller can store it and put it back.
    matrix_from_juce_matrix(g->state->user_to_device, matrix);
}

void jgraphics_identity_matrix(t_jgraphics *g)
{
    // Both directions are reset together, since jgraphics_device_to_user reads the stored inverse
    // without checking it against the matrix.
    g->state->user_to_device = {};
    g->state->device_to_user = {};
}
