// The sketch's GL command messages: each mirrors one OpenGL call, reading
// its arguments with fixed defaults and mapping symbolic ones through the
// enumeration tables. All but "glnormal", "gltexcoord" and "glvertex" (meant
// to come between "glbegin" and "glend") switch to the sketch's context first.
#include "jpatcherlib/graphics/gl/sketch_internal.h"

#include <algorithm>

#include "core/kernel/messages/atom.h"

namespace {

using T = SketchTable;

// A handler of any atoms.
#define GL_MESSAGE(name) void name(t_sketch *x, t_symbol *s, long ac, t_atom *av)

// Only the atom at the given index is looked up, so each enumerated argument costs one table
// search and the caller names the table that suits it.
GLenum lookup(T table, long ac, const t_atom *av, long index)
{
    return sketch_table_lookup(table, sketch_arg(ac, av, index));
}

// The index is checked against ac before the atom is touched, so a short message gets the fallback
// instead of reading past its arguments.
long long_arg(long ac, const t_atom *av, long index, long fallback = 0)
{
    return index < ac ? (long)atom_getlong(av + index) : fallback;
}

float float_arg(long ac, const t_atom *av, long index, float fallback = 0.0f)
{
    return index < ac ? (float)atom_getfloat(av + index) : fallback;
}

// All n entries of out are written, whatever the message holds. With "glclipplane", a plane word
// and the numbers 0 1, the equation becomes 0, 1, 0, 0.
void doubles(long ac, const t_atom *av, long index, double *out, int n)
{
    for (int k = 0; k < n; k++)
        out[k] = index + k < ac ? atom_getfloat(av + index + k) : 0.0;
}

// A supersampled sketch has two pixels per logical pixel in each direction, so a width of 1.5 is
// sent as 3 to look the same once the picture is reduced.
float scaled(const t_sketch *x, float v)
{
    return sketch_supersampled(x) ? 2.0f * v : v;
}

// The context is switched first, so that a glEnd for a primitive still open reaches this sketch's
// context.
GL_MESSAGE(sketch_glbegin)
{
    sketch_enforcecontext(x);
    // OpenGL does not nest glBegin, so a second "glbegin" without a "glend" closes the first
    // primitive and starts a new one.
    if (x->inbegin)
        glEnd();
    x->inbegin = 1;
    glBegin(lookup(T::primitive, ac, av, 0));
}

GL_MESSAGE(sketch_glend_msg)
{
    sketch_glend(x);
}

// The point is read straight into x->pen, so the sketch still knows its last position after the
// vertex has been sent.
GL_MESSAGE(sketch_glvertex)
{
    point_3d_atom_read(ac, av, 0, x->pen);
    glVertex3fv(x->pen);
}

GL_MESSAGE(sketch_glnormal)
{
    float n[3];
    point_3d_atom_read(ac, av, 0, n);
    glNormal3fv(n);
}

GL_MESSAGE(sketch_gltexcoord)
{
    float t[2];
    point_2d_atom_read(ac, av, 0, t);
    glTexCoord2fv(t);
}

// Besides the current colour this sets the material, because OpenGL takes a lit surface's colour
// from the material. x->color keeps the four numbers for later use by the sketch.
GL_MESSAGE(sketch_glcolor)
{
    sketch_enforcecontext(x);
    point_4d_atom_read(ac, av, 0, x->color);
    if (ac < 4) {
        // This must come before the material calls below: they read four floats even when the
        // message gave only three.
        x->color[3] = 1.0f;
        glColor3fv(x->color);
    } else {
        glColor4fv(x->color);
    }
    // Diffuse and ambient follow the colour on both faces; specular, emission and shininess stay
    // as "glmaterial" left them.
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, x->color);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, x->color);
}

GL_MESSAGE(sketch_gledgeflag)
{
    sketch_enforcecontext(x);
    glEdgeFlag((GLboolean)(long_arg(ac, av, 0) & 0xff));
}

GL_MESSAGE(sketch_glrect)
{
    sketch_enforcecontext(x);
    float r[4];
    point_4d_atom_read(ac, av, 0, r);
    glRectf(r[0], r[1], r[2], r[3]);
}

// The open primitive is ended first, since OpenGL refuses glFinish between glBegin and glEnd.
// "glflush" keeps the same order for the same reason.
GL_MESSAGE(sketch_glfinish)
{
    sketch_glend(x);
    glFinish();
}

GL_MESSAGE(sketch_glflush)
{
    sketch_glend(x);
    glFlush();
}

// Only the first argument is read, so clearing with two different buffer words takes two messages.
GL_MESSAGE(sketch_glclear)
{
    sketch_enforcecontext(x);
    glClear(lookup(T::clearbuffer, ac, av, 0));
}

GL_MESSAGE(sketch_glclearcolor)
{
    sketch_enforcecontext(x);
    float c[4];
    point_4d_atom_read(ac, av, 0, c);
    glClearColor(c[0], c[1], c[2], c[3]);
}

// With no argument the clear depth is 0, the near end of the range, and not OpenGL's initial 1.
GL_MESSAGE(sketch_glcleardepth)
{
    sketch_enforcecontext(x);
    glClearDepth(float_arg(ac, av, 0));
}

GL_MESSAGE(sketch_glcolormask)
{
    sketch_enforcecontext(x);
    // A missing argument counts as off, so "glcolormask 1" leaves red writable and stops green,
    // blue and alpha.
    auto on = [&](long i) -> GLboolean { return long_arg(ac, av, i) != 0; };
    glColorMask(on(0), on(1), on(2), on(3));
}

// With no argument, depth writing is turned off.
GL_MESSAGE(sketch_gldepthmask)
{
    sketch_enforcecontext(x);
    glDepthMask((GLboolean)(long_arg(ac, av, 0) & 0xff));
}

GL_MESSAGE(sketch_gldepthrange)
{
    sketch_enforcecontext(x);
    glDepthRange(float_arg(ac, av, 0), float_arg(ac, av, 1));
}

// A word the capability table does not know makes no call.
void switch_capability(t_sketch *x, long ac, const t_atom *av, void (*call)(GLenum))
{
    sketch_enforcecontext(x);
    if (GLenum cap = lookup(T::capability, ac, av, 0))
        call(cap);
}

// glEnable is handed over as a function, so this and "gldisable" share one context switch and one
// check for unknown words.
GL_MESSAGE(sketch_glenable)
{
    switch_capability(x, ac, av, glEnable);
}

GL_MESSAGE(sketch_gldisable)
{
    switch_capability(x, ac, av, glDisable);
}

// Each factor has its own default: no arguments give ordinary alpha blending, and a single word
// replaces the source factor only.
GL_MESSAGE(sketch_glblendfunc)
{
    sketch_enforcecontext(x);
    GLenum source = ac > 0 ? lookup(T::blend, ac, av, 0) : GL_SRC_ALPHA;
    GLenum destination = ac > 1 ? lookup(T::blend, ac, av, 1) : GL_ONE_MINUS_SRC_ALPHA;
    glBlendFunc(source, destination);
}

// The operation is stored at once but affects drawing only while OpenGL's logic operation
// capability is enabled.
GL_MESSAGE(sketch_gllogicop)
{
    sketch_enforcecontext(x);
    glLogicOp(lookup(T::logicop, ac, av, 0));
}

GL_MESSAGE(sketch_glcullface)
{
    sketch_enforcecontext(x);
    glCullFace(lookup(T::cullface, ac, av, 0));
}

// A missing second word means filled polygons. The face word has no such default and goes through
// the table even when absent.
GL_MESSAGE(sketch_glpolygonmode)
{
    sketch_enforcecontext(x);
    glPolygonMode(lookup(T::materialface, ac, av, 0), ac < 2 ? GL_FILL : lookup(T::polygonmode, ac, av, 1));
}

GL_MESSAGE(sketch_glpolygonoffset)
{
    sketch_enforcecontext(x);
    glPolygonOffset(float_arg(ac, av, 0), float_arg(ac, av, 1));
}

GL_MESSAGE(sketch_glshademodel)
{
    sketch_enforcecontext(x);
    glShadeModel(lookup(T::shademodel, ac, av, 0));
}

// With no argument the width is 0, which OpenGL refuses, keeping the width it had. "glpointsize"
// behaves alike.
GL_MESSAGE(sketch_gllinewidth)
{
    sketch_enforcecontext(x);
    glLineWidth(scaled(x, float_arg(ac, av, 0)));
}

GL_MESSAGE(sketch_glpointsize)
{
    sketch_enforcecontext(x);
    glPointSize(scaled(x, float_arg(ac, av, 0)));
}

// The defaults are a factor of 1 and the pattern 240, or 0x00F0. OpenGL reads it from the lowest
// bit: four pixels off, four on, eight off. The mask keeps the 16 bits the pattern has.
GL_MESSAGE(sketch_gllinestipple)
{
    sketch_enforcecontext(x);
    glLineStipple((GLint)long_arg(ac, av, 0, 1), (GLushort)(long_arg(ac, av, 1, 240) & 0xffff));
}

GL_MESSAGE(sketch_glscissor)
{
    sketch_enforcecontext(x);
    glScissor((GLint)long_arg(ac, av, 0), (GLint)long_arg(ac, av, 1), (GLsizei)long_arg(ac, av, 2),
              (GLsizei)long_arg(ac, av, 3));
}

// Position and size are both doubled for a supersampled sketch: "glviewport 0 0 320 240" then
// covers 640 by 480 buffer pixels.
GL_MESSAGE(sketch_glviewport)
{
    sketch_enforcecontext(x);
    long k = sketch_supersampled(x) ? 2 : 1;
    glViewport((GLint)(k * long_arg(ac, av, 0)), (GLint)(k * long_arg(ac, av, 1)),
               (GLsizei)(k * long_arg(ac, av, 2)), (GLsizei)(k * long_arg(ac, av, 3)));
}

GL_MESSAGE(sketch_glhint)
{
    sketch_enforcecontext(x);
    glHint(lookup(T::hinttarget, ac, av, 0), lookup(T::hintmode, ac, av, 1));
}

// The mode word sets the fog's mode; a number after it sets its density
// (the mode alone is no parameter name, which OpenGL would refuse).
GL_MESSAGE(sketch_glfog)
{
    sketch_enforcecontext(x);
    glFogi(GL_FOG_MODE, (GLint)lookup(T::fogmode, ac, av, 0));
    if (ac > 1)
        glFogf(GL_FOG_DENSITY, float_arg(ac, av, 1));
}

// The plane word comes first, so the equation starts at argument 1. OpenGL transforms it by the
// modelview matrix in force now; later matrix messages do not move the plane.
GL_MESSAGE(sketch_glclipplane)
{
    sketch_enforcecontext(x);
    double equation[4];
    doubles(ac, av, 1, equation, 4);
    glClipPlane(lookup(T::clipplane, ac, av, 0), equation);
}

// Four floats are always prepared: OpenGL reads all four for the ambient colour and only the first
// for the single-valued parameters.
GL_MESSAGE(sketch_gllightmodel)
{
    sketch_enforcecontext(x);
    float v[4];
    point_4d_atom_read(ac, av, 1, v);
    glLightModelfv(lookup(T::lightmodel, ac, av, 0), v);
}

// The values follow two words, hence index 2. A light's position and spot direction are
// transformed by the current modelview matrix at this call, so the order against matrix messages
// matters.
GL_MESSAGE(sketch_gllight)
{
    sketch_enforcecontext(x);
    float v[4];
    point_4d_atom_read(ac, av, 2, v);
    glLightfv(lookup(T::light, ac, av, 0), lookup(T::lightparam, ac, av, 1), v);
}

GL_MESSAGE(sketch_glmaterial)
{
    sketch_enforcecontext(x);
    float v[4];
    point_4d_atom_read(ac, av, 2, v);
    glMaterialfv(lookup(T::materialface, ac, av, 0), lookup(T::materialparam, ac, av, 1), v);
}

GL_MESSAGE(sketch_glcolormaterial)
{
    sketch_enforcecontext(x);
    glColorMaterial(lookup(T::materialface, ac, av, 0), lookup(T::materialparam, ac, av, 1));
}

// This selects the matrix stack that the load, multiply, push, pop and transform messages act on
// until the next "glmatrixmode".
GL_MESSAGE(sketch_glmatrixmode)
{
    sketch_enforcecontext(x);
    glMatrixMode(lookup(T::matrixmode, ac, av, 0));
}

GL_MESSAGE(sketch_glloadidentity)
{
    sketch_enforcecontext(x);
    glLoadIdentity();
}

// Pushes and pops must balance. OpenGL records an error for a push on a full stack or a pop of the
// last matrix, and leaves the stack as it was.
GL_MESSAGE(sketch_glpushmatrix)
{
    sketch_enforcecontext(x);
    glPushMatrix();
}

GL_MESSAGE(sketch_glpopmatrix)
{
    sketch_enforcecontext(x);
    glPopMatrix();
}

// OpenGL's attribute groups are saved, but not the sketch's own x->color and x->pen: after
// "glpopattrib" these still hold what was last written to them.
GL_MESSAGE(sketch_glpushattrib)
{
    sketch_enforcecontext(x);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
}

GL_MESSAGE(sketch_glpopattrib)
{
    sketch_enforcecontext(x);
    glPopAttrib();
}

// The identity with its first entries, column by column, replaced by the arguments.
void read_matrix(long ac, const t_atom *av, double m[16])
{
    // Indices 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix, exactly the multiples of 5
    // below 16.
    for (int k = 0; k < 16; k++)
        m[k] = k % 5 == 0 ? 1.0 : 0.0;
    // Arguments past the sixteenth are ignored. A single argument 2 changes only m[0] and so
    // stretches x; a translation sits in arguments 13 to 15.
    for (long k = 0; k < std::min(ac, 16L); k++)
        m[k] = atom_getfloat(av + k);
}

GL_MESSAGE(sketch_glloadmatrix)
{
    sketch_enforcecontext(x);
    double m[16];
    read_matrix(ac, av, m);
    glLoadMatrixd(m);
}

// The matrix is multiplied on the right of the current one, so it applies to vertices before the
// transforms already there.
GL_MESSAGE(sketch_glmultmatrix)
{
    sketch_enforcecontext(x);
    double m[16];
    read_matrix(ac, av, m);
    glMultMatrixd(m);
}

GL_MESSAGE(sketch_gltranslate)
{
    sketch_enforcecontext(x);
    float v[3];
    point_3d_atom_read(ac, av, 0, v);
    glTranslatef(v[0], v[1], v[2]);
}

// The angle comes first, in degrees, then the axis.
GL_MESSAGE(sketch_glrotate)
{
    sketch_enforcecontext(x);
    float v[4];
    point_4d_atom_read(ac, av, 0, v);
    glRotatef(v[0], v[1], v[2], v[3]);
}

GL_MESSAGE(sketch_glscale)
{
    sketch_enforcecontext(x);
    float v[3];
    point_3d_atom_read(ac, av, 0, v);   // a missing factor is 0, not 1
    glScalef(v[0], v[1], v[2]);
}

// The order is left, right, bottom, top, near, far. Missing numbers are 0, and OpenGL refuses a
// volume whose opposite sides are equal, so in practice all six are needed.
GL_MESSAGE(sketch_glortho)
{
    sketch_enforcecontext(x);
    double v[6];
    doubles(ac, av, 0, v, 6);
    glOrtho(v[0], v[1], v[2], v[3], v[4], v[5]);
}

// Same order as "glortho", but near and far must both be positive or OpenGL refuses the call.
GL_MESSAGE(sketch_glfrustum)
{
    sketch_enforcecontext(x);
    double v[6];
    doubles(ac, av, 0, v, 6);
    glFrustum(v[0], v[1], v[2], v[3], v[4], v[5]);
}

GL_MESSAGE(sketch_gluortho2d)
{
    sketch_enforcecontext(x);
    double v[4];
    doubles(ac, av, 0, v, 4);
    gluOrtho2D(v[0], v[1], v[2], v[3]);
}

// The order is the vertical angle in degrees, the aspect ratio, then the near and far distances.
GL_MESSAGE(sketch_gluperspective)
{
    sketch_enforcecontext(x);
    double v[4];
    doubles(ac, av, 0, v, 4);
    gluPerspective(v[0], v[1], v[2], v[3]);
}

// Three triples: the eye, the point looked at and the up direction. No up direction is supplied
// for a short message; it stays 0, 0, 0.
GL_MESSAGE(sketch_glulookat)
{
    sketch_enforcecontext(x);
    double v[9];
    doubles(ac, av, 0, v, 9);
    gluLookAt(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}

GL_MESSAGE(sketch_gltexenv)
{
    sketch_enforcecontext(x);
    float v[4] = {0, 0, 0, 0};
    // The environment colour is the one parameter taking numbers. Any other first word leads to
    // the mode branch, where the second word is looked up.
    if (lookup(T::texenvparam, ac, av, 0) == GL_TEXTURE_ENV_COLOR) {
        point_4d_atom_read(ac, av, 1, v);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, v);
        return;
    }
    v[0] = (float)lookup(T::texenvmode, ac, av, 1);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, v);
}

GL_MESSAGE(sketch_gltexgen)
{
    sketch_enforcecontext(x);
    GLenum coord = lookup(T::texcoord, ac, av, 0);
    GLenum param = ac < 2 ? GL_TEXTURE_GEN_MODE : lookup(T::texgenparam, ac, av, 1);
    float v[4] = {0, 0, 0, 0};
    // A generation mode is a word and travels as a float in v[0]. The plane parameters take four
    // numbers, which the other branch reads from the same position.
    if (ac > 2 && param == GL_TEXTURE_GEN_MODE)
        v[0] = (float)lookup(T::texgenmode, ac, av, 2);
    else
        point_4d_atom_read(ac, av, 2, v);
    glTexGenfv(coord, param, v);
}

// The setting belongs to the texture bound to GL_TEXTURE_2D at this moment, so "glbindtexture" has
// to come first. Other than for the border colour, a message without a value word does nothing.
GL_MESSAGE(sketch_gltexparameter)
{
    sketch_enforcecontext(x);
    GLenum param = lookup(T::texparam, ac, av, 0);
    if (param == GL_TEXTURE_BORDER_COLOR) {
        float v[4];
        point_4d_atom_read(ac, av, 1, v);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, v);
    } else if (ac > 1) {
        glTexParameteri(GL_TEXTURE_2D, param, (GLint)lookup(T::texparamvalue, ac, av, 1));
    }
}

// The cast hides the handler's type from the compiler, so each function named here must have the
// parameters of GL_MESSAGE.
#define GIMME(name, fn) {name, (method)fn, ATOMTYPE_GIMME}

// Adding a message takes a handler and a row here. The first row has a null function, so code that
// walks the table must fill or skip it before calling.
const t_sketch_message k_gl_messages[] = {
    {"glbindtexture", nullptr, ATOMTYPE_GIMME},   // from the textures' family
    GIMME("glbegin", sketch_glbegin),
    GIMME("glend", sketch_glend_msg),
    GIMME("glvertex", sketch_glvertex),
    GIMME("glnormal", sketch_glnormal),
    GIMME("gltexcoord", sketch_gltexcoord),
    GIMME("glcolor", sketch_glcolor),
    GIMME("gledgeflag", sketch_gledgeflag),
    GIMME("glrect", sketch_glrect),
    GIMME("glfinish", sketch_glfinish),
    GIMME("glflush", sketch_glflush),
    GIMME("glclear", sketch_glclear),
    GIMME("glclearcolor", sketch_glclearcolor),
    GIMME("glcleardepth", sketch_glcleardepth),
    GIMME("glcolormask", sketch_glcolormask),
    GIMME("gldepthmask", sketch_gldepthmask),
    GIMME("gldepthrange", sketch_gldepthrange),
    GIMME("glenable", sketch_glenable),
    GIMME("gldisable", sketch_gldisable),
    GIMME("glblendfunc", sketch_glblendfunc),
    GIMME("gllogicop", sketch_gllogicop),
    GIMME("glcullface", sketch_glcullface),
    GIMME("glpolygonmode", sketch_glpolygonmode),
    GIMME("glpolygonoffset", sketch_glpolygonoffset),
    GIMME("glshademodel", sketch_glshademodel),
    GIMME("gllinewidth", sketch_gllinewidth),
    GIMME("glpointsize", sketch_glpointsize),
    GIMME("gllinestipple", sketch_gllinestipple),
    GIMME("glscissor", sketch_glscissor),
    GIMME("glviewport", sketch_glviewport),
    GIMME("glhint", sketch_glhint),
    GIMME("glfog", sketch_glfog),
    GIMME("glclipplane", sketch_glclipplane),
    GIMME("gllightmodel", sketch_gllightmodel),
    GIMME("gllight", sketch_gllight),
    GIMME("glmaterial", sketch_glmaterial),
    GIMME("glcolormaterial", sketch_glcolormaterial),
    GIMME("glmatrixmode", sketch_glmatrixmode),
    GIMME("glloadidentity", sketch_glloadidentity),
    GIMME("glpushmatrix", sketch_glpushmatrix),
    GIMME("glpopmatrix", sketch_glpopmatrix),
    GIMME("glpushattrib", sketch_glpushattrib),
    GIMME("glpopattrib", sketch_glpopattrib),
    GIMME("glloadmatrix", sketch_glloadmatrix),
    GIMME("glmultmatrix", sketch_glmultmatrix),
    GIMME("gltranslate", sketch_gltranslate),
    GIMME("glrotate", sketch_glrotate),
    GIMME("glscale", sketch_glscale),
    GIMME("glortho", sketch_glortho),
    GIMME("glfrustum", sketch_glfrustum),
    GIMME("gluortho2d", sketch_gluortho2d),
    GIMME("gluperspective", sketch_gluperspective),
    GIMME("glulookat", sketch_glulookat),
    GIMME("gltexenv", sketch_gltexenv),
    GIMME("gltexgen", sketch_gltexgen),
    GIMME("gltexparameter", sketch_gltexparameter),
};

} // namespace

// The span points at a constant table that lives as long as the program, so it may be kept.
std::span<const t_sketch_message> sketch_gl_messages(void)
{
    return k_gl_messages;
}
