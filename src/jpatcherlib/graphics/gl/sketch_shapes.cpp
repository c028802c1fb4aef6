// The sketch's pen and shapes: points and lines from the pen, flat
// triangles and quads with their normals, and circles, spheres, cylinders,
// tori, cubes and planes tessellated into strips at the pen, turned by the
// shape orientation. Every message that draws ends an open "glbegin" first.
#include "jpatcherlib/graphics/gl/sketch_internal.h"

#include <algorithm>
#include <cmath>

#include "core/kernel/messages/atom.h"

namespace {

// Radians per degree: shape messages take their angles in degrees, while the standard sine and
// cosine want radians.
constexpr double k_deg = M_PI / 180.0;

struct V3 {
    float x, y, z;
};

V3 sub(V3 a, V3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

V3 cross(V3 a, V3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Unit length; the zero vector stays zero.
V3 vector_3d_normalize(V3 v)
{
    // The test on n keeps coincident or collinear corners, whose cross product is zero, from
    // dividing by zero and giving NaN normals.
    float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return n > 0 ? V3{v.x / n, v.y / n, v.z / n} : V3{0, 0, 0};
}

// The normal of corner a between b and c: (a - c) x (b - a), unit length.
V3 point_3d_calc_normal(V3 a, V3 b, V3 c)
{
    // With a (0, 0, 0), b (1, 0, 0) and c (0, 1, 0) this is (0, -1, 0) x (1, 0, 0) = (0, 0, 1):
    // corners running counterclockwise to the viewer give a normal towards the viewer.
    return vector_3d_normalize(cross(sub(a, c), sub(b, a)));
}

// Index counts atoms, not points, so successive corners of a message are read at 0, 3, 6 and 9.
V3 point_at(long ac, const t_atom *av, long index)
{
    float p[3];
    point_3d_atom_read(ac, av, index, p);
    return {p[0], p[1], p[2]};
}

void set_pen(t_sketch *x, V3 p)
{
    x->pen[0] = p.x, x->pen[1] = p.y, x->pen[2] = p.z;
}

V3 pen(const t_sketch *x)
{
    return {x->pen[0], x->pen[1], x->pen[2]};
}

void vertex(V3 p)
{
    glVertex3f(p.x, p.y, p.z);
}

void normal(V3 n)
{
    glNormal3f(n.x, n.y, n.z);
}

// One primitive of the points, each after its normal (none when null).
void emit(GLenum primitive, std::initializer_list<V3> points, const V3 *normals = nullptr)
{
    // GL does not allow one glBegin inside another, so callers run sketch_glend first. A normals
    // array must hold at least as many entries as there are points.
    glBegin(primitive);
    long i = 0;
    for (V3 p : points) {
        if (normals)
            normal(normals[i++]);
        vertex(p);
    }
    glEnd();
}

// One signature for all handlers of the table below; they return nothing, as ATOMTYPE_GIMME
// expects.
#define PEN_MESSAGE(name) void name(t_sketch *x, t_symbol *, long ac, t_atom *av)

// Moves the pen by an offset and draws nothing, so an open "glbegin" stays open; the same holds
// for sketch_moveto, which takes an absolute position.
PEN_MESSAGE(sketch_move)
{
    V3 d = point_at(ac, av, 0);
    x->pen[0] += d.x, x->pen[1] += d.y, x->pen[2] += d.z;
}

PEN_MESSAGE(sketch_moveto)
{
    set_pen(x, point_at(ac, av, 0));
}

PEN_MESSAGE(sketch_point)
{
    sketch_glend(x);
    V3 p = point_at(ac, av, 0);
    emit(GL_POINTS, {p});
    set_pen(x, p);
}

PEN_MESSAGE(sketch_lineto)
{
    sketch_glend(x);
    V3 p = point_at(ac, av, 0);
    // The old pen is the start of the line, so it must be read before set_pen replaces it.
    emit(GL_LINES, {pen(x), p});
    set_pen(x, p);
}

PEN_MESSAGE(sketch_line)
{
    sketch_glend(x);
    V3 from = pen(x), d = point_at(ac, av, 0);
    V3 to{from.x + d.x, from.y + d.y, from.z + d.z};
    emit(GL_LINES, {from, to});
    set_pen(x, to);
}

// Both ends come from the arguments. The former pen plays no part, but the pen still ends up at
// the second point.
PEN_MESSAGE(sketch_linesegment)
{
    sketch_glend(x);
    V3 a = point_at(ac, av, 0), b = point_at(ac, av, 3);
    emit(GL_LINES, {a, b});
    set_pen(x, b);
}

// Shared by the filled and the outlined form, which differ just in the primitive. One normal
// serves all three corners, and the pen is left at the third.
void triangle(t_sketch *x, long ac, t_atom *av, GLenum primitive)
{
    sketch_glend(x);
    V3 p1 = point_at(ac, av, 0), p2 = point_at(ac, av, 3), p3 = point_at(ac, av, 6);
    V3 n = point_3d_calc_normal(p1, p2, p3);
    const V3 normals[3] = {n, n, n};
    emit(primitive, {p1, p2, p3}, normals);
    set_pen(x, p3);
}

void quad(t_sketch *x, long ac, t_atom *av, GLenum primitive)
{
    sketch_glend(x);
    V3 p1 = point_at(ac, av, 0), p2 = point_at(ac, av, 3), p3 = point_at(ac, av, 6), p4 = point_at(ac, av, 9);
    // Each corner gets a normal from its own two neighbours, the next corner and then the previous
    // one, because four free points need not lie in one plane. Keeping that order gives the
    // corners of a flat convex quad the same normal.
    const V3 normals[4] = {point_3d_calc_normal(p1, p2, p4), point_3d_calc_normal(p2, p3, p1),
                           point_3d_calc_normal(p3, p4, p2), point_3d_calc_normal(p4, p1, p3)};
    emit(primitive, {p1, p2, p3, p4}, normals);
    set_pen(x, p4);
}

PEN_MESSAGE(sketch_tri)
{
    triangle(x, ac, av, GL_TRIANGLES);
}

PEN_MESSAGE(sketch_frametri)
{
    triangle(x, ac, av, GL_LINE_LOOP);
}

PEN_MESSAGE(sketch_quad)
{
    quad(x, ac, av, GL_QUADS);
}

PEN_MESSAGE(sketch_framequad)
{
    quad(x, ac, av, GL_LINE_LOOP);
}

// Keeps three angles in degrees about x, y and z for ShapeFrame. Points, lines, triangles and
// quads do not go through that frame and are not turned.
PEN_MESSAGE(sketch_shapeorient)
{
    point_3d_atom_read(ac, av, 0, x->shapeorient);
}

// The first value fills the places that are not given: "shapeslice 20" stores 20 20 20 20, and
// "shapeslice 20 10" stores 20 10 20 20. Without arguments all four become 0, and the shapes then
// draw nothing until new counts are set.
PEN_MESSAGE(sketch_shapeslice)
{
    if (ac < 1) {
        std::fill(x->shapeslice, x->shapeslice + 4, 0);
        return;
    }
    t_atom_long first = atom_getlong(av);
    for (long i = 0; i < 4; i++)
        x->shapeslice[i] = i < ac ? atom_getlong(av + i) : first;
}

PEN_MESSAGE(sketch_shapeprim)
{
    // The stored value goes straight to glBegin in the strip loops below. Circles, ellipses and
    // the corners of the rounded plane choose their own primitive and ignore it.
    x->shapeprim = sketch_table_lookup(SketchTable::shape_primitive, sketch_arg(ac, av, 0));
}

// ---- The shape frame.

double arg(long ac, const t_atom *av, long index, double fallback)
{
    return index < ac ? atom_getfloat(av + index) : fallback;
}

// Ends an open primitive, then draws at the pen, turned by the orientation;
// the model-view matrix is restored afterwards.
class ShapeFrame {
public:
    explicit ShapeFrame(t_sketch *x)
    {
        // Matrix calls are errors between glBegin and glEnd, so the open primitive must end before
        // anything else here.
        sketch_glend(x);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        // GL applies the last matrix call to a vertex first: a shape is turned about z, then y,
        // then x, and moved to the pen last. Translating after the rotations would swing the shape
        // around the origin.
        glTranslatef(x->pen[0], x->pen[1], x->pen[2]);
        glRotatef(x->shapeorient[0], 1, 0, 0);
        glRotatef(x->shapeorient[1], 0, 1, 0);
        glRotatef(x->shapeorient[2], 0, 0, 1);
    }
    // The pop acts on the current matrix mode, so code that runs inside a frame must leave the
    // mode at model-view.
    ~ShapeFrame() { glPopMatrix(); }
    ShapeFrame(const ShapeFrame &) = delete;
    ShapeFrame &operator=(const ShapeFrame &) = delete;
};

// The normal and texture coordinate must come before glVertex3f, which takes whatever values are
// current at that moment.
void put(double nx, double ny, double nz, double u, double v, double px, double py, double pz)
{
    glNormal3f((float)nx, (float)ny, (float)nz);
    glTexCoord2f((float)u, (float)v);
    glVertex3f((float)px, (float)py, (float)pz);
}

// A slice count below 1 would divide by zero and hand NaN vertices to GL:
// such a shape draws nothing.
bool slices_ok(long s)
{
    return s >= 1;
}

void ellipse(t_sketch *x, double rx, double ry, double start, double end, bool filled)
{
    // Tested before the frame is made, so a refused shape neither ends an open "glbegin" nor
    // touches the matrix. The other shapes keep the same order.
    long s0 = x->shapeslice[0];
    if (!slices_ok(s0))
        return;
    ShapeFrame frame(x);
    // The loop places s0 + 1 vertices so that the last falls on the end angle. With 4 slices over
    // 0..360 they lie at 0, 90, 180, 270 and 360 degrees, and the repeated point closes the
    // outline. An end below the start makes the step negative and runs clockwise.
    double step = (end - start) * k_deg / s0, a = start * k_deg;
    glBegin(filled ? GL_TRIANGLE_FAN : GL_LINE_STRIP);
    if (filled) {
        glNormal3f(0, 0, 1);
        glVertex3f(0, 0, 0);
    }
    for (long j = 0; j <= s0; j++, a += step) {
        glNormal3f(0, 0, 1);
        glVertex3f((float)(rx * std::cos(a)), (float)(ry * std::sin(a)), 0);
    }
    glEnd();
}

// Arguments are the radius and the start and end angles in degrees; without any this is a full
// circle of radius 1.
PEN_MESSAGE(sketch_circle)
{
    double r = arg(ac, av, 0, 1);
    ellipse(x, r, r, arg(ac, av, 1, 0), arg(ac, av, 2, 360), true);
}

PEN_MESSAGE(sketch_framecircle)
{
    double r = arg(ac, av, 0, 1);
    ellipse(x, r, r, arg(ac, av, 1, 0), arg(ac, av, 2, 360), false);
}

PEN_MESSAGE(sketch_ellipse)
{
    // The second radius falls back to the first, so a single argument gives a circle.
    double rx = arg(ac, av, 0, 1);
    ellipse(x, rx, arg(ac, av, 1, rx), arg(ac, av, 2, 0), arg(ac, av, 3, 360), true);
}

PEN_MESSAGE(sketch_frameellipse)
{
    double rx = arg(ac, av, 0, 1);
    ellipse(x, rx, arg(ac, av, 1, rx), arg(ac, av, 2, 0), arg(ac, av, 3, 360), false);
}

PEN_MESSAGE(sketch_sphere)
{
    long s0 = x->shapeslice[0], s1 = x->shapeslice[1];
    if (!slices_ok(s0) || !slices_ok(s1))
        return;
    // Longitude runs around the z axis and latitude is measured down from +z, so 0 is the upper
    // pole, 90 the equator and 180 the lower pole. Narrower ranges cut out a part of the surface.
    double radius = arg(ac, av, 0, 1), lon0 = arg(ac, av, 1, 0) * k_deg, lon1 = arg(ac, av, 2, 360) * k_deg;
    double lat0 = arg(ac, av, 3, 0) * k_deg, lat1 = arg(ac, av, 4, 180) * k_deg;
    double dpsi = (lat1 - lat0) / s1, dtheta = (lon1 - lon0) / s0;
    ShapeFrame frame(x);
    double psi = lat0;
    // One strip per latitude band, alternating between its upper edge (k 0) and its lower edge (k
    // 1). With 2 bands over 0..180 the first spans 0 to 90 and the second 90 to 180.
    for (long j = 0; j < s1; j++, psi += dpsi) {
        glBegin(x->shapeprim);
        double theta = lon0;
        for (long l = 0; l <= s0; l++, theta += dtheta)
            for (int k = 0; k < 2; k++) {
                double p = psi + k * dpsi;
                // The unit position doubles as the normal and is scaled by the radius for the
                // vertex. Texture u follows the longitude and v the latitude, both 0..1 over the
                // part that is drawn.
                double nx = std::sin(p) * std::cos(theta), ny = std::sin(p) * std::sin(theta), nz = std::cos(p);
                put(nx, ny, nz, (double)l / s0, (double)(j + k) / s1, radius * nx, radius * ny, radius * nz);
            }
        glEnd();
    }
}

PEN_MESSAGE(sketch_cylinder)
{
    long s0 = x->shapeslice[0], s1 = x->shapeslice[1];
    if (!slices_ok(s0) || !slices_ok(s1))
        return;
    // The second radius defaults to the first, and the sign of the height is dropped. The height
    // is measured from the middle: h 1 spans z from 1 to -1.
    double r1 = arg(ac, av, 0, 1), r2 = arg(ac, av, 1, r1), h = std::fabs(arg(ac, av, 2, 1));
    double a0 = arg(ac, av, 3, 0) * k_deg, a1 = arg(ac, av, 4, 360) * k_deg;
    double nz = r1 > r2 ? 1 - r2 / r1 : r1 < r2 ? r1 / r2 - 1 : 0;
    auto z = [&](long k) { return h - k * 2 * h / s1; };
    // Ring k runs from r1 at the top (z = h) to r2 at the bottom (z = -h). With radii 1 and 0 and
    // 4 slices, ring 1 has radius 0.75 and z = h / 2.
    auto r = [&](long k) { return ((double)k / s1) * r2 + (1 - (double)k / s1) * r1; };
    double step = (a1 - a0) / s0;
    ShapeFrame frame(x);
    // Strips cover the side wall alone; the two ends stay open.
    for (long j = 0; j < s1; j++) {
        glBegin(x->shapeprim);
        double phi = a0;
        for (long l = 0; l <= s0; l++, phi += step)
            for (long k = j; k <= j + 1; k++)
                put(std::cos(phi), std::sin(phi), nz, (double)l / s0, (double)k / s1, r(k) * std::cos(phi),
                    r(k) * std::sin(phi), z(k));
        glEnd();
    }
}

PEN_MESSAGE(sketch_torus)
{
    long s0 = x->shapeslice[0], s1 = x->shapeslice[1];
    if (!slices_ok(s0) || !slices_ok(s1))
        return;
    // R reaches from the centre to the middle of the tube and rr is the tube's own radius.
    // Arguments 2 and 3 limit the angle around the tube, 4 and 5 the angle around the ring; the
    // ring lies in the xy plane.
    double R = arg(ac, av, 0, 1), rr = arg(ac, av, 1, 0.25);
    double t0 = arg(ac, av, 2, 0) * k_deg, t1 = arg(ac, av, 3, 360) * k_deg;
    double w0 = arg(ac, av, 4, 0) * k_deg, w1 = arg(ac, av, 5, 360) * k_deg;
    double dphi = (t1 - t0) / s0, dtheta = (w1 - w0) / s1;
    ShapeFrame frame(x);
    double theta0 = w0;
    for (long j = 0; j < s1; j++, theta0 += dtheta) {
        // Each strip winds around the tube and joins two neighbouring cross-sections of the ring,
        // so shapeslice[0] divides the tube and shapeslice[1] the ring.
        double thetas[2] = {theta0, theta0 + dtheta};
        glBegin(x->shapeprim);
        double phi = t0;
        for (long l = 0; l <= s0; l++, phi += dphi) {
            // Distance of the vertex from the z axis: with R 1 and rr 0.25 it is 1.25 on the outer
            // side (phi 0) and 0.75 on the inner side (phi 180 degrees).
            double rho = R + rr * std::cos(phi);
            for (int k = 0; k < 2; k++)
                put(std::cos(thetas[k]) * std::cos(phi), std::sin(thetas[k]) * std::cos(phi), std::sin(phi),
                    (double)l / s0, (double)(j + k) / s1, rho * std::cos(thetas[k]), rho * std::sin(thetas[k]),
                    rr * std::sin(phi));
        }
        glEnd();
    }
}

PEN_MESSAGE(sketch_cube)
{
    // A face has half the slice count along each edge: 20 gives 10 x 10 cells per face, while 1
    // halves to 0 and draws nothing.
    long n = x->shapeslice[0] / 2;
    if (n < 1)
        return;
    // Sizes reach from the centre to a face, so a cube of size 1 spans -1..1. A missing y or z
    // size takes the x size.
    double sx = arg(ac, av, 0, 1), sy = arg(ac, av, 1, sx), sz = arg(ac, av, 2, sx), c = 1.0 / n;
    struct Face {
        double nx, ny, nz;
        // The vertex of (u, v) on this face.
        void (*at)(double u, double v, double sx, double sy, double sz, double *p);
    };
    // The mappings reverse u on some faces so that, for positive sizes drawn as a triangle strip,
    // all six wind counterclockwise seen from outside and agree with their normals. A changed sign
    // in one mapping would turn that face over for culling. The lambdas capture nothing, which
    // lets them convert to the plain function pointer.
    static const Face faces[6] = {
        {0, 0, 1, [](double u, double v, double sx, double sy, double sz, double *p) { p[0] = (1 - 2 * u) * sx, p[1] = (2 * v - 1) * sy, p[2] = sz; }},
        {0, 0, -1, [](double u, double v, double sx, double sy, double sz, double *p) { p[0] = (2 * u - 1) * sx, p[1] = (2 * v - 1) * sy, p[2] = -sz; }},
        {0, -1, 0, [](double u, double v, double sx, double sy, double sz, double *p) { p[0] = (1 - 2 * u) * sx, p[1] = -sy, p[2] = (2 * v - 1) * sz; }},
        {0, 1, 0, [](double u, double v, double sx, double sy, double sz, double *p) { p[0] = (2 * u - 1) * sx, p[1] = sy, p[2] = (2 * v - 1) * sz; }},
        {-1, 0, 0, [](double u, double v, double sx, double sy, double sz, double *p) { p[0] = -sx, p[1] = (2 * u - 1) * sy, p[2] = (2 * v - 1) * sz; }},
        {1, 0, 0, [](double u, double v, double sx, double sy, double sz, double *p) { p[0] = sx, p[1] = (1 - 2 * u) * sy, p[2] = (2 * v - 1) * sz; }},
    };
    ShapeFrame frame(x);
    for (const Face &f : faces)
        for (long j = 0; j < n; j++) {
            glBegin(x->shapeprim);
            for (long l = 0; l <= n; l++)
                for (int k = 0; k < 2; k++) {
                    double u = l * c, v = j * c + k * c, p[3];
                    f.at(u, v, sx, sy, sz, p);
                    put(f.nx, f.ny, f.nz, u, v, p[0], p[1], p[2]);
                }
            glEnd();
        }
}

PEN_MESSAGE(sketch_plane)
{
    long s0 = x->shapeslice[0], s1 = x->shapeslice[1];
    if (!slices_ok(s0) || !slices_ok(s1))
        return;
    // Half-sizes of the four edges: a the top width, b the left height, c the bottom width and d
    // the right height. The defaults c = a and d = b make a rectangle of 2a by 2b, and a alone
    // makes a square.
    double a = arg(ac, av, 0, 1), b = arg(ac, av, 1, a), c = arg(ac, av, 2, a), d = arg(ac, av, 3, b);
    const double P[4][2] = {{-a, b}, {-c, -b}, {a, d}, {c, -d}};   // (0,0), (0,1), (1,0), (1,1)
    ShapeFrame frame(x);
    for (long j = 0; j < s1; j++) {
        glBegin(x->shapeprim);
        for (long l = 0; l <= s0; l++)
            for (long k = j; k <= j + 1; k++) {
                double u = (double)l / s0, v = (double)k / s1;
                // Bilinear weights that add up to 1: a corner takes its own point alone, and u = v
                // = 0.5 takes a quarter of each, which is the pen position for any sizes. Unequal
                // sizes thus give a smooth trapezoid-like grid.
                double w[4] = {(1 - u) * (1 - v), (1 - u) * v, u * (1 - v), u * v};
                double px = 0, py = 0;
                for (int i = 0; i < 4; i++)
                    px += w[i] * P[i][0], py += w[i] * P[i][1];
                put(0, 0, 1, u, v, px, py, 0);
            }
        glEnd();
    }
}

// The rounded plane's texture rule: inside the inner rectangle U and V run
// 0..1, outside they go on by the distance beyond its edge.
struct RoundedTexture {
    // Left, right, top and bottom of the inner rectangle, then the corner radius and the scale m =
    // 1 / (1 + 2r) that brings the rim back into 0..1.
    double xl, xr, yt, yb, r, m;
    double along(double t, double lo, double hi) const
    {
        if (t < lo)
            return t - lo;
        if (t > hi)
            return 1 + (t - hi);
        // When the radius takes up the full half-size, the inner rectangle has no width; the test
        // avoids dividing by zero there.
        return hi > lo ? (t - lo) / (hi - lo) : 0;
    }
    void put_at(double px, double py) const
    {
        double U = along(px, xl, xr), V = along(-py, -yt, -yb);   // V grows downwards
        // With r 0.1, m is 1 / 1.2: the left rim (U = -0.1) gets 0, the inner edges about 0.083
        // and 0.917, and the right rim (U = 1.1) gets 1.
        put(0, 0, 1, m * (r + U), m * (r + V), px, py, 0);
    }
};

PEN_MESSAGE(sketch_roundedplane)
{
    long s0 = x->shapeslice[0], s1 = x->shapeslice[1];
    if (!slices_ok(s0) || !slices_ok(s1))
        return;
    double r = arg(ac, av, 0, 0.1), w = arg(ac, av, 1, 1), h = arg(ac, av, 2, w);
    // Limits the radius to 0 and up and to the half-width and half-height, so the inner rectangle
    // cannot turn inside out. Half-sizes 1 and 0.5 with radius 0.8 give 0.5, which leaves an inner
    // rectangle 1 wide and 0 high.
    r = std::max(r, 0.0);
    if (w >= 0 && r > w)
        r = w;
    if (h >= 0 && r > h)
        r = h;
    RoundedTexture t{r - w, w - r, h - r, r - h, r, 1 / (1 + 2 * r)};
    ShapeFrame frame(x);
    auto corner = [&](double cx, double cy, double from) {
        glBegin(GL_TRIANGLE_FAN);
        t.put_at(cx, cy);
        // A quarter turn in 2 * s1 clockwise steps: with s1 4, 8 steps of 11.25 degrees.
        double step = M_PI / (4 * s1), a = from;
        for (long i = 0; i <= 2 * s1; i++, a -= step)
            t.put_at(cx + r * std::cos(a), cy + r * std::sin(a));
        glEnd();
    };
    // A band of pairs from (x0, y0) to (x1, y1), each pair offset by (ox, oy).
    auto band = [&](long n, double x0, double y0, double x1, double y1, double ox, double oy) {
        glBegin(x->shapeprim);
        for (long i = 0; i <= n; i++) {
            double px = x0 + (x1 - x0) * i / n, py = y0 + (y1 - y0) * i / n;
            t.put_at(px, py);
            t.put_at(px + ox, py + oy);
        }
        glEnd();
    };
    // Goes clockwise around the rim from the top left. Each corner's fan ends in the direction in
    // which the following band is offset: the first ends at 90 degrees, and the top band lies r
    // above the inner rectangle.
    corner(t.xl, t.yt, M_PI);
    band(s0, t.xl, t.yt, t.xr, t.yt, 0, r);
    corner(t.xr, t.yt, M_PI / 2);
    band(s1, t.xr, t.yt, t.xr, t.yb, r, 0);
    corner(t.xr, t.yb, 0);
    band(s0, t.xr, t.yb, t.xl, t.yb, 0, -r);
    corner(t.xl, t.yb, -M_PI / 2);
    band(s1, t.xl, t.yb, t.xl, t.yt, -r, 0);
    // The inner rectangle uses s0 columns and s1 rows, the same divisions as the bands along its
    // edges, so the vertices on the shared edges fall in the same places and leave no gaps.
    for (long j = 0; j < s1; j++) {
        glBegin(x->shapeprim);
        for (long l = 0; l <= s0; l++)
            for (long k = j; k <= j + 1; k++) {
                double u = (double)l / s0, v = (double)k / s1;
                t.put_at(t.xl + u * (t.xr - t.xl), t.yt + v * (t.yb - t.yt));
            }
        glEnd();
    }
}

#undef PEN_MESSAGE

// Each handler must keep the PEN_MESSAGE signature, because the cast to method stops the compiler
// from checking it against ATOMTYPE_GIMME.
const t_sketch_message k_messages[] = {
    {"move", (method)sketch_move, ATOMTYPE_GIMME},
    {"moveto", (method)sketch_moveto, ATOMTYPE_GIMME},
    {"point", (method)sketch_point, ATOMTYPE_GIMME},
    {"line", (method)sketch_line, ATOMTYPE_GIMME},
    {"lineto", (method)sketch_lineto, ATOMTYPE_GIMME},
    {"linesegment", (method)sketch_linesegment, ATOMTYPE_GIMME},
    {"quad", (method)sketch_quad, ATOMTYPE_GIMME},
    {"framequad", (method)sketch_framequad, ATOMTYPE_GIMME},
    {"tri", (method)sketch_tri, ATOMTYPE_GIMME},
    {"frametri", (method)sketch_frametri, ATOMTYPE_GIMME},
    {"shapeorient", (method)sketch_shapeorient, ATOMTYPE_GIMME},
    {"shapeslice", (method)sketch_shapeslice, ATOMTYPE_GIMME},
    {"shapeprim", (method)sketch_shapeprim, ATOMTYPE_GIMME},
    {"circle", (method)sketch_circle, ATOMTYPE_GIMME},
    {"framecircle", (method)sketch_framecircle, ATOMTYPE_GIMME},
    {"ellipse", (method)sketch_ellipse, ATOMTYPE_GIMME},
    {"frameellipse", (method)sketch_frameellipse, ATOMTYPE_GIMME},
    {"sphere", (method)sketch_sphere, ATOMTYPE_GIMME},
    {"cylinder", (method)sketch_cylinder, ATOMTYPE_GIMME},
    {"torus", (method)sketch_torus, ATOMTYPE_GIMME},
    {"cube", (method)sketch_cube, ATOMTYPE_GIMME},
    {"plane", (method)sketch_plane, ATOMTYPE_GIMME},
    {"roundedplane", (method)sketch_roundedplane, ATOMTYPE_GIMME},
};

} // namespace

// Returns a view of the static table, not a copy; nothing has to be freed.
std::span<const t_sketch_message> sketch_shape_messages(void)
{
    return k_messages;
}
