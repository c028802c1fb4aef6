// The sketch's pen and shapes, counted through a recording GL table: each
// primitive begun with its vertices and the normal and texture coordinate
// current at each, while the calls still go on to OpenGL.
#define SKETCH_GL_API_NO_NAMES 1   // the table's entries are swapped here by their own names
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sketch_fixture.h"

namespace {

// A vertex together with the normal and texture coordinate in force when it was sent, as OpenGL
// itself pairs them.
struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

struct Primitive {
    GLenum mode;
    std::vector<Vertex> vertices;
};

// Records the primitives drawn while it lives, forwarding every call.
class GlRecorder {
public:
    // Table entries are plain function pointers, so the lambdas cannot capture and reach the
    // recorder through s_current. Hence one recorder at a time: a second would take over s_current
    // and clear it when it goes.
    GlRecorder()
    {
        // The copy must be taken before the swaps. Otherwise saved_ would hold the lambdas, and
        // forwarding would call itself without end.
        saved_ = g_sketch_gl;
        s_current = this;
        // Starts an empty vertex list that stays the last one until the next glBegin, so vertices
        // need no other link to their primitive.
        g_sketch_gl.glBegin = [](GLenum mode) {
            s_current->primitives.push_back({mode, {}});
            s_current->saved_.glBegin(mode);
        };
        g_sketch_gl.glEnd = [] { s_current->saved_.glEnd(); };
        // Kept whether or not a primitive is open, because the current normal also carries over
        // between primitives in OpenGL.
        g_sketch_gl.glNormal3f = [](GLfloat x, GLfloat y, GLfloat z) {
            s_current->normal_ = {x, y, z};
            s_current->saved_.glNormal3f(x, y, z);
        };
        g_sketch_gl.glTexCoord2f = [](GLfloat u, GLfloat v) {
            s_current->tex_ = {u, v};
            s_current->saved_.glTexCoord2f(u, v);
        };
        g_sketch_gl.glVertex3f = [](GLfloat x, GLfloat y, GLfloat z) {
            GlRecorder *r = s_current;
            // A vertex sent before a recorded glBegin, or after clear() emptied the list, is
            // forwarded but not recorded.
            if (!r->primitives.empty())
                r->primitives.back().vertices.push_back(
                    {x, y, z, r->normal_[0], r->normal_[1], r->normal_[2], r->tex_[0], r->tex_[1]});
            r->saved_.glVertex3f(x, y, z);
        };
    }
    // Puts the whole table back. The tests declare the recorder after the sketch, so it is
    // destroyed first and the sketch is torn down with the original entries.
    ~GlRecorder()
    {
        g_sketch_gl = saved_;
        s_current = nullptr;
    }
    // A copy would restore the table a second time and clear s_current under a recorder still in
    // use.
    GlRecorder(const GlRecorder &) = delete;
    GlRecorder &operator=(const GlRecorder &) = delete;

    // Drops the primitives but keeps the normal and texture coordinate, which stay current in
    // OpenGL too.
    void clear() { primitives.clear(); }
    size_t vertex_count() const
    {
        size_t n = 0;
        for (const Primitive &p : primitives)
            n += p.vertices.size();
        return n;
    }

    std::vector<Primitive> primitives;

private:
    static inline GlRecorder *s_current = nullptr;
    t_sketch_gl_api saved_;
    // Zero until a glNormal3f passes through the swapped table. What was set before the recorder
    // existed is not known here.
    std::array<float, 3> normal_{0, 0, 0};
    std::array<float, 2> tex_{0, 0};
};

// Copies the pen into an array, so a test compares its three coordinates in one expectation.
std::array<float, 3> pen(const Sketch &s)
{
    return {s->pen[0], s->pen[1], s->pen[2]};
}

// Looks at the position and the normal's x, where dividing by a zero length would leave NaN or
// infinity. An empty recording counts as finite.
bool finite(const GlRecorder &r)
{
    for (const Primitive &p : r.primitives)
        for (const Vertex &v : p.vertices)
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || !std::isfinite(v.nx))
                return false;
    return true;
}

} // namespace

TEST(SketchPen, PointsAndLinesFromThePen)
{
    Sketch s;
    GlRecorder rec;
    // Missing coordinates count as 0, so the pen moves by (1, 0, 0).
    s.send("move", {L(1)});
    EXPECT_TRUE(rec.primitives.empty()) << "move draws nothing";
    EXPECT_EQ(pen(s), (std::array<float, 3>{1, 0, 0}));
    // Without arguments the point lies at the origin, and drawing it brings the pen there from x
    // 1.
    s.send("point");
    ASSERT_EQ(rec.primitives.size(), 1u);
    EXPECT_EQ(rec.primitives[0].mode, (GLenum)GL_POINTS);
    ASSERT_EQ(rec.primitives[0].vertices.size(), 1u);
    EXPECT_EQ(rec.primitives[0].vertices[0].x, 0) << "the point's own arguments, not the pen";
    EXPECT_EQ(pen(s), (std::array<float, 3>{0, 0, 0}));

    rec.clear();
    // The arguments are offsets from the pen: the first line runs from 0 to 1, and the same
    // message again runs from 1 to 2.
    s.send("line", {L(1), L(0), L(0)});
    s.send("line", {L(1), L(0), L(0)});
    ASSERT_EQ(rec.primitives.size(), 2u);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(rec.primitives[i].mode, (GLenum)GL_LINES);
        EXPECT_EQ(rec.primitives[i].vertices[0].x, (float)i);
        EXPECT_EQ(rec.primitives[i].vertices[1].x, (float)i + 1);
    }
    EXPECT_EQ(pen(s)[0], 2);

    rec.clear();
    // lineto takes an absolute end, so this line goes from (2, 0, 0) to (0, 3, 0). linesegment
    // brings both of its ends, and moveto adds no primitive, which leaves two.
    s.send("lineto", {L(0), L(3)});
    s.send("linesegment", {L(1), L(1), L(1), L(2), L(2), L(2)});
    s.send("moveto", {L(5), L(6), L(7)});
    ASSERT_EQ(rec.primitives.size(), 2u);
    EXPECT_EQ(rec.primitives[0].vertices[0].x, 2) << "from the pen";
    EXPECT_EQ(rec.primitives[0].vertices[1].y, 3);
    EXPECT_EQ(rec.primitives[1].vertices[1].z, 2);
    EXPECT_EQ(pen(s), (std::array<float, 3>{5, 6, 7}));

    // An open primitive is ended first: the client's own vertices stay in it.
    rec.clear();
    s.send("glbegin", {S("lines")});
    s.send("glvertex", {L(0), L(0), L(0)});
    s.send("point", {L(1), L(1), L(1)});
    // The client's lines are primitive 0 and the point is primitive 1. A cleared inbegin shows
    // that the first was closed on the way.
    EXPECT_EQ(s->inbegin, 0);
    ASSERT_EQ(rec.primitives.size(), 2u);
    EXPECT_EQ(rec.primitives[1].mode, (GLenum)GL_POINTS);
}

TEST(SketchPen, TrianglesAndQuadsCarryTheirNormals)
{
    Sketch s;
    GlRecorder rec;
    // Here P1 - P3 is (0, -1, 0) and P2 - P1 is (1, 0, 0), whose cross product is (0, 0, 1).
    s.send("tri", {L(0), L(0), L(0), L(1), L(0), L(0), L(0), L(1), L(0)});
    // The three points share a diagonal, so the cross product has length 0 and cannot be scaled to
    // unit length.
    s.send("frametri", {L(0), L(0), L(0), L(1), L(1), L(1), L(2), L(2), L(2)});
    s.send("quad", {L(0), L(0), L(0), L(1), L(0), L(0), L(1), L(1), L(0), L(0), L(1), L(0)});
    ASSERT_EQ(rec.primitives.size(), 3u);
    EXPECT_EQ(rec.primitives[0].mode, (GLenum)GL_TRIANGLES);
    for (const Vertex &v : rec.primitives[0].vertices)
        EXPECT_EQ(v.nz, 1) << "(P1 - P3) x (P2 - P1), unit length";
    EXPECT_EQ(rec.primitives[1].mode, (GLenum)GL_LINE_LOOP);
    for (const Vertex &v : rec.primitives[1].vertices)
        EXPECT_TRUE(v.nx == 0 && v.ny == 0 && v.nz == 0) << "collinear: the zero normal";
    EXPECT_EQ(rec.primitives[2].mode, (GLenum)GL_QUADS);
    ASSERT_EQ(rec.primitives[2].vertices.size(), 4u);
    for (const Vertex &v : rec.primitives[2].vertices)
        EXPECT_EQ(v.nz, 1);
    EXPECT_EQ(pen(s), (std::array<float, 3>{0, 1, 0})) << "the fourth point";
}

TEST(SketchShapes, SliceCountsDecideTheStrips)
{
    Sketch s;
    // A single count fills all four entries.
    s.send("shapeslice", {L(8)});
    EXPECT_EQ(std::vector<t_atom_long>(s->shapeslice, s->shapeslice + 4), (std::vector<t_atom_long>{8, 8, 8, 8}));
    GlRecorder rec;
    s.send("cube");
    // The figures fit half the slice count per face: 8 / 2 = 4 strips, each with 4 + 1 pairs of
    // vertices, and 6 * 4 = 24 strips in all.
    ASSERT_EQ(rec.primitives.size(), 24u) << "six faces of 4 strips";
    for (const Primitive &p : rec.primitives) {
        EXPECT_EQ(p.mode, (GLenum)GL_QUAD_STRIP);
        EXPECT_EQ(p.vertices.size(), 10u) << "5 pairs";
    }
    EXPECT_EQ(rec.primitives[0].vertices[0].nz, 1) << "the first face faces +z";
    EXPECT_EQ(rec.primitives[0].vertices[0].x, 1);

    // The cube is listed with 1 and not 0, as half of 1 truncates to 0. The sphere and the torus
    // have a good first count and a bad second one, so each count must be checked by itself.
    struct Case {
        const char *shape;
        std::vector<t_atom> slices;
    } nothing[] = {
        {"cube", {L(1)}}, {"circle", {L(0)}}, {"sphere", {L(8), L(0)}}, {"cylinder", {L(0)}},
        {"torus", {L(4), L(-1)}}, {"plane", {L(0)}}, {"roundedplane", {L(0)}}, {"framecircle", {L(-3)}},
    };
    for (const Case &c : nothing) {
        s.send("shapeslice", c.slices);
        // Cleared before each shape, so the emptiness check concerns that shape alone.
        rec.clear();
        s.send(c.shape);
        EXPECT_TRUE(rec.primitives.empty()) << c.shape << ": a count below 1 draws nothing";
    }
    s.send("shapeslice");
    EXPECT_EQ(s->shapeslice[3], 0) << "no argument: all four 0";
    // Entries without an argument take the first count, so 3 and 5 become 3, 5, 3, 3.
    s.send("shapeslice", {L(3), L(5)});
    EXPECT_EQ(std::vector<t_atom_long>(s->shapeslice, s->shapeslice + 4), (std::vector<t_atom_long>{3, 5, 3, 3}));
    s.send("shapeprim", {S("lines")});
    EXPECT_EQ(s->shapeprim, (GLenum)GL_LINES);
    // A valid OpenGL mode, yet not accepted here. The setting falls back to quad strips and does
    // not keep the earlier lines.
    s.send("shapeprim", {S("triangle_fan")});
    EXPECT_EQ(s->shapeprim, (GLenum)GL_QUAD_STRIP) << "not one of the shapes' words";
}

TEST(SketchShapes, GeometryOfTheShapes)
{
    Sketch s;
    // Six slices go round and three go along, and the counts expected below build on these two
    // numbers.
    s.send("shapeslice", {L(6), L(3)});
    GlRecorder rec;

    // The radii are 1 at one end and 0 at the other, so the cylinder becomes a cone. Its strips
    // run from +z to -z, which puts the rim in the first vertex and the tip in the last.
    s.send("cylinder", {L(1), L(0)});
    ASSERT_EQ(rec.primitives.size(), 3u) << "one strip per ring";
    const Vertex &tip = rec.primitives.back().vertices.back();
    EXPECT_NEAR(tip.z, -1, 1e-6) << "the cone's tip at -z";
    EXPECT_NEAR(std::hypot(tip.x, tip.y), 0, 1e-6);
    const Vertex &rim = rec.primitives.front().vertices.front();
    EXPECT_NEAR(rim.z, 1, 1e-6);
    EXPECT_NEAR(rim.x, 1, 1e-6) << "the first radius at +z";
    for (const Primitive &p : rec.primitives)
        for (const Vertex &v : p.vertices)
            EXPECT_NEAR(v.nz, 1, 1e-6) << "the normals lean with z 1";

    rec.clear();
    // The extents show the order of the arguments: radius 2, half width 1, half height 0.5. A
    // radius left at 2 would not fit inside the plane.
    s.send("roundedplane", {L(2), L(1), F(0.5f)});
    float max_x = 0, max_y = 0;
    for (const Primitive &p : rec.primitives)
        for (const Vertex &v : p.vertices)
            max_x = std::max(max_x, std::fabs(v.x)), max_y = std::max(max_y, std::fabs(v.y));
    EXPECT_NEAR(max_x, 1, 1e-6);
    EXPECT_NEAR(max_y, 0.5, 1e-6) << "the radius clamped to the half height";
    EXPECT_EQ(rec.primitives.size(), 4u + 4u + 3u) << "four corners, four bands, the centre's rows";
    EXPECT_EQ(rec.primitives[0].mode, (GLenum)GL_TRIANGLE_FAN);
    // With s1 = 3 the fan has 1 + 7 = 8 vertices.
    EXPECT_EQ(rec.primitives[0].vertices.size(), 1u + 2 * 3 + 1) << "the centre and 2 s1 + 1 points";

    rec.clear();
    s.send("sphere", {L(2)});
    ASSERT_EQ(rec.primitives.size(), 3u);
    EXPECT_NEAR(rec.primitives[0].vertices[0].z, 2, 1e-6) << "latitude 0 is the +z pole";
    // A strip's pairs step from one latitude to the next, so the second vertex of the last strip
    // is already at the -z pole.
    EXPECT_NEAR(rec.primitives[2].vertices[1].z, -2, 1e-6);

    rec.clear();
    s.send("circle", {F(0.5f)});
    ASSERT_EQ(rec.primitives.size(), 1u);
    EXPECT_EQ(rec.primitives[0].mode, (GLenum)GL_TRIANGLE_FAN);
    // With s0 = 6 that makes 8 vertices. The last outer point repeats the first, or the fan would
    // miss one wedge.
    EXPECT_EQ(rec.primitives[0].vertices.size(), 1u + 6 + 1) << "the centre, then s0 + 1 points";
    EXPECT_NEAR(rec.primitives[0].vertices.back().x, 0.5, 1e-5) << "round to the start";

    rec.clear();
    s.send("torus");
    s.send("plane", {L(2), L(1)});
    // Both shapes take their number of strips from the second count, 3.
    EXPECT_EQ(rec.primitives.size(), 3u + 3u);
    EXPECT_TRUE(finite(rec));
    // The pen has not moved since the sketch was created, unlike after point or line, which leave
    // it at their end.
    EXPECT_EQ(pen(s), (std::array<float, 3>{0, 0, 0})) << "shapes leave the pen";
}
