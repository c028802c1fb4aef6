// The sketch object's record and what its files share: context switching,
// the GL error report, the argument readers, the enumeration tables and the
// message tables each file binds. Not offered to plug-ins; may change. C++ only.
#pragma once

#include <cstdint>
#include <span>

#include "core/kernel/base/types.h"
#include "jpatcherlib/graphics/gl/sketch_context_internal.h"
#include "jpatcherlib/graphics/gl/sketch_gl_api_internal.h"
#include "jpatcherlib/graphics/gl/sketch_native_image.h"

struct t_sketch {
    t_object s_ob;
    void *s_obex;
    t_sketch_native_image *offscreen;   // the image drawn into; null after a failed rebuild
    t_sketch_context *context;          // bound to offscreen; null after a failed rebuild
    t_atom_long width, height;          // logical size ("size": the two together)
    t_atom_long defaultmode;            // 0 two-dimensional, 1 perspective, 2 orthographic
    t_atom_long depthbuffer;            // 0 or 1
    t_atom_long fsaa;                   // 0 or 1: supersampling asked for
    t_atom_long nofsaa;                 // 0 or 1: the client's veto
    t_atom_long quality;                // 0 or 1: the software renderer asked for
    float color[4];                     // current colour and material
    float pen[3];
    float shapeorient[3];
    t_atom_long shapeslice[4];
    GLenum shapeprim;
    char inbegin;                       // a glBegin is open
    t_symbol *font;
    float fontsize;
    t_symbol *textalign_h, *textalign_v;
    long hastexture;
    GLuint texture;
    long texwidth, texheight;
    void *texbuffer;
    t_object *stroke;                   // the open stroke, or null
};

// The record of a "sketch_image": one native image, never supersampled.
struct t_sketch_image {
    t_object ob;
    void *obex;
    t_atom_long width, height;       // the size ("size": the two together)
    t_sketch_native_image *image;    // null until a size, a read or a scale gives one
};

// True while the image is kept at twice the logical size.
inline bool sketch_supersampled(const t_sketch *x)
{
    return x->fsaa && !x->nofsaa;
}

// Makes the sketch's context current.
void sketch_setcontext(t_sketch *x);
// The same, only when another record is current.
void sketch_enforcecontext(t_sketch *x);
// Ends an open glBegin and finishes: the step every shape, stroke end and
// "glend" begins with.
void sketch_glend(t_sketch *x);
// The renderer keeps the picture in a buffer of its own and copies it into
// the image when its work finishes, so pixels written straight into the
// image's memory would be lost at the next finish. Finishes the pending work
// (outside an open primitive) before the memory is read or written.
void sketch_memory_settle(t_sketch *x);
// Hands the image's pixels of the region (offscreen pixels, rows from the
// top, clipped) to the renderer's buffer, after they were written into the
// image's memory; the current context record is kept. Nothing inside an
// open primitive.
void sketch_memory_to_gl(t_sketch *x, long px, long py, long width, long height);
// Posts the context's first GL error, if any, as "sketch - LABEL:: GL Error: ...".
void sketch_gl_report_error(const char *label);

// Argument readers: component k takes atom index + k when it exists, else 0.
void point_2d_atom_read(long ac, const t_atom *av, long index, float *p);
void point_3d_atom_read(long ac, const t_atom *av, long index, float *p);
void point_4d_atom_read(long ac, const t_atom *av, long index, float *p);

// The enumeration tables of the GL command messages.
enum class SketchTable {
    primitive, shape_primitive, capability, blend, logicop, cullface, materialface, polygonmode, shademodel,
    matrixmode, clipplane, light, lightparam, materialparam, lightmodel, hinttarget, hintmode, texenvparam,
    texenvmode, texcoord, texgenparam, texgenmode, texparam, texparamvalue, fogmode, clearbuffer,
};
// The value of the atom in the table: a symbol by its words, a number by
// the table's integer codes; a missing atom (null) and anything unmatched
// take the table's fallback (0 for the capability table: no call).
GLenum sketch_table_lookup(SketchTable table, const t_atom *a);
// The atom at index, or null past the count.
inline const t_atom *sketch_arg(long ac, const t_atom *av, long index)
{
    return index < ac ? av + index : nullptr;
}
// Interns every name of the tables once.
void sketch_sym_init(void);

// One message the sketch class binds, in binding order; a null function
// takes the function of that name from the families' tables.
struct t_sketch_message {
    const char *name;
    method fn;
    short type;   // ATOMTYPE_GIMME, ATOMTYPE_CANT or ATOMTYPE_GIMMEBACK
};
// The GL command messages, from "glbegin" on.
std::span<const t_sketch_message> sketch_gl_messages(void);
// The stroke messages of the sketch ("beginstroke" ... "strokeparam").
std::span<const t_sketch_message> sketch_stroke_messages(void);

// The pixel, texture and projection messages; the pen and shape messages;
// the text messages. The class binds each by name in its own order.
std::span<const t_sketch_message> sketch_pixel_messages(void);
std::span<const t_sketch_message> sketch_shape_messages(void);
std::span<const t_sketch_message> sketch_text_messages(void);

// The point projected to offscreen pixels of the logical size (y down from
// the top row) and back, in the sketch's context (the current record is
// restored); 0, or -1 with zeros out.
long sketch_doworldtoscreen(t_sketch *x, const float *in, float *out);
long sketch_doscreentoworld(t_sketch *x, const float *in, float *out);

// Makes the two stroke classes.
void sketch_stroke_init(void);
// Frees the open stroke without drawing it.
void sketch_stroke_drop(t_sketch *x);

// Makes the class "sketch" in "nobox" (with its symbols, the context layer,
// the sketch_image and stroke classes). Once, at start-up, within obex_init.
void sketch_init(void);
// Makes the class "sketch_image" in "nobox" (once; sketch_init calls it).
void sketch_image_init(void);
// The class's constructor (width, height: 32 each by default, clamped to
// 8..2048) and free method.
void *sketch_new(t_symbol *s, long ac, t_atom *av);
void sketch_free(t_sketch *x);

struct SplineCurve;
// The open stroke's curve and samples per piece, for the tests: null for no
// stroke. The stroke keeps both.
const SplineCurve *sketch_stroke_curve(t_object *stroke, long *segments);
