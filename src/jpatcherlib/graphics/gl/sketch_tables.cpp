// The sketch's symbol-to-enumeration tables and argument readers: each GL
// command message maps its symbolic arguments through these, comparing
// interned symbols by identity, with the integer codes some tables accept.
#include "jpatcherlib/graphics/gl/sketch_internal.h"

#include <array>

#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Turns message arguments into OpenGL enumerations and float coordinates. Each table pairs words,
// and sometimes integer codes, with GL values and carries two fallbacks, so a lookup always yields
// a value and reports no error. The words' symbols are filled in once, on the first lookup or by
// an earlier call to sketch_sym_init, and are then compared by pointer. The point readers are
// independent of the tables and fill absent coordinates with zero.
struct Word {
    const char *name;
    GLenum value;
    t_symbol *sym = nullptr;
};

// Codes are listed explicitly because the accepted integers are the sketch's own numbering and
// differ from the GL constants.
struct Code {
    long code;
    GLenum value;
};

struct Table {
    // The words are not const, because sketch_sym_init writes each one's symbol through this span.
    std::span<Word> words;
    std::span<const Code> codes;   // integer codes, matched as listed
    GLenum fallback;               // a missing atom, an unknown word
    GLenum number_fallback;        // a number no code matches
};

// The array length follows from the entries, and the spans in s_tables take it from there, so a
// word can be added without changing a count.
#define WORDS(name, ...) Word name[] = {__VA_ARGS__}
#define CODES(name, ...) const Code name[] = {__VA_ARGS__}

// Several words may share one value: "tri_strip" and "triangle_strip" both give GL_TRIANGLE_STRIP.
// The grid words map to the strip type that draws them.
WORDS(w_primitive, {"quad_grid", GL_QUAD_STRIP}, {"tri_grid", GL_TRIANGLE_STRIP}, {"points", GL_POINTS},
      {"lines", GL_LINES}, {"line_strip", GL_LINE_STRIP}, {"line_loop", GL_LINE_LOOP}, {"triangles", GL_TRIANGLES},
      {"tri_strip", GL_TRIANGLE_STRIP}, {"triangle_strip", GL_TRIANGLE_STRIP}, {"tri_fan", GL_TRIANGLE_FAN},
      {"triangle_fan", GL_TRIANGLE_FAN}, {"quads", GL_QUADS}, {"quad_strip", GL_QUAD_STRIP}, {"polygon", GL_POLYGON});
// Narrower than the table above: the spellings "triangle_strip" and "triangle_fan" are not listed,
// so here they give this table's fallback, GL_QUAD_STRIP.
WORDS(w_shape_primitive, {"quad_grid", GL_QUAD_STRIP}, {"tri_grid", GL_TRIANGLE_STRIP}, {"points", GL_POINTS},
      {"lines", GL_LINES}, {"line_strip", GL_LINE_STRIP}, {"line_loop", GL_LINE_LOOP}, {"triangles", GL_TRIANGLES},
      {"tri_strip", GL_TRIANGLE_STRIP}, {"tri_fan", GL_TRIANGLE_FAN}, {"quads", GL_QUADS},
      {"quad_strip", GL_QUAD_STRIP}, {"polygon", GL_POLYGON});
// None of these constants is 0, so the table's fallback of 0 can be told apart from a real
// capability.
WORDS(w_capability, {"fog", GL_FOG}, {"lighting", GL_LIGHTING}, {"texture", GL_TEXTURE_2D},
      {"line_stipple", GL_LINE_STIPPLE}, {"polygon_stipple", GL_POLYGON_STIPPLE}, {"cull_face", GL_CULL_FACE},
      {"alpha_test", GL_ALPHA_TEST}, {"blend", GL_BLEND}, {"index_logic_op", GL_INDEX_LOGIC_OP},
      {"color_logic_op", GL_COLOR_LOGIC_OP}, {"dither", GL_DITHER}, {"stencil_test", GL_STENCIL_TEST},
      {"depth_test", GL_DEPTH_TEST}, {"clip_plane0", GL_CLIP_PLANE0}, {"clip_plane1", GL_CLIP_PLANE1},
      {"clip_plane2", GL_CLIP_PLANE2}, {"clip_plane3", GL_CLIP_PLANE3}, {"clip_plane4", GL_CLIP_PLANE4},
      {"clip_plane5", GL_CLIP_PLANE5}, {"light0", GL_LIGHT0}, {"light1", GL_LIGHT1}, {"light2", GL_LIGHT2},
      {"light3", GL_LIGHT3}, {"light4", GL_LIGHT4}, {"light5", GL_LIGHT5}, {"light6", GL_LIGHT6},
      {"light7", GL_LIGHT7}, {"texture_gen_s", GL_TEXTURE_GEN_S}, {"texture_gen_t", GL_TEXTURE_GEN_T},
      {"texture_gen_r", GL_TEXTURE_GEN_R}, {"texture_gen_q", GL_TEXTURE_GEN_Q}, {"point_smooth", GL_POINT_SMOOTH},
      {"line_smooth", GL_LINE_SMOOTH}, {"polygon_smooth", GL_POLYGON_SMOOTH}, {"scissor_test", GL_SCISSOR_TEST},
      {"color_material", GL_COLOR_MATERIAL}, {"normalize", GL_NORMALIZE}, {"auto_normal", GL_AUTO_NORMAL},
      {"polygon_offset_point", GL_POLYGON_OFFSET_POINT}, {"polygon_offset_line", GL_POLYGON_OFFSET_LINE},
      {"polygon_offset_fill", GL_POLYGON_OFFSET_FILL});
WORDS(w_blend, {"zero", GL_ZERO}, {"one", GL_ONE}, {"dst_color", GL_DST_COLOR}, {"src_color", GL_SRC_COLOR},
      {"one_minus_dst_color", GL_ONE_MINUS_DST_COLOR}, {"one_minus_src_color", GL_ONE_MINUS_SRC_COLOR},
      {"src_alpha", GL_SRC_ALPHA}, {"one_minus_src_alpha", GL_ONE_MINUS_SRC_ALPHA}, {"dst_alpha", GL_DST_ALPHA},
      {"one_minus_dst_alpha", GL_ONE_MINUS_DST_ALPHA}, {"src_alpha_saturate", GL_SRC_ALPHA_SATURATE});
// The codes run in the same order as the words above, from 0 to 10. A number outside that range,
// such as 11, gives GL_ZERO, the same as code 0.
CODES(c_blend, {0, GL_ZERO}, {1, GL_ONE}, {2, GL_DST_COLOR}, {3, GL_SRC_COLOR}, {4, GL_ONE_MINUS_DST_COLOR},
      {5, GL_ONE_MINUS_SRC_COLOR}, {6, GL_SRC_ALPHA}, {7, GL_ONE_MINUS_SRC_ALPHA}, {8, GL_DST_ALPHA},
      {9, GL_ONE_MINUS_DST_ALPHA}, {10, GL_SRC_ALPHA_SATURATE});
WORDS(w_logicop, {"clear", GL_CLEAR}, {"and", GL_AND}, {"and_inverse", GL_AND_REVERSE}, {"copy", GL_COPY},
      {"noop", GL_NOOP}, {"xor", GL_XOR}, {"or", GL_OR}, {"nor", GL_NOR}, {"equiv", GL_EQUIV},
      {"invert", GL_INVERT}, {"or_reverse", GL_OR_REVERSE}, {"copy_inverted", GL_COPY_INVERTED},
      {"or_inverted", GL_OR_INVERTED}, {"nand", GL_NAND}, {"set", GL_SET});
WORDS(w_cullface, {"front", GL_FRONT}, {"back", GL_BACK}, {"front_and_back", GL_FRONT_AND_BACK});
// Codes 0 and 1 are not listed and reach the fallback, GL_BACK.
CODES(c_cullface, {2, GL_FRONT}, {3, GL_FRONT_AND_BACK});
// "front_and_back" is not listed but still works, because the table's fallback is
// GL_FRONT_AND_BACK. The numbers 0 and 3 arrive there the same way.
WORDS(w_materialface, {"front", GL_FRONT}, {"back", GL_BACK});
CODES(c_materialface, {1, GL_BACK}, {2, GL_FRONT});
WORDS(w_polygonmode, {"fill", GL_FILL}, {"line", GL_LINE}, {"point", GL_POINT});
// Code 0 needs no entry, since unmatched numbers give GL_FILL.
CODES(c_polygonmode, {1, GL_LINE}, {2, GL_POINT});
// "flat" is absent because the fallback for words is already GL_FLAT, so every word other than
// "smooth" selects flat shading.
WORDS(w_shademodel, {"smooth", GL_SMOOTH});
CODES(c_shademodel, {0, GL_FLAT});
WORDS(w_matrixmode, {"modelview", GL_MODELVIEW}, {"projection", GL_PROJECTION}, {"texture", GL_TEXTURE});
CODES(c_matrixmode, {1, GL_PROJECTION}, {2, GL_TEXTURE});
WORDS(w_clipplane, {"clip_plane0", GL_CLIP_PLANE0}, {"clip_plane1", GL_CLIP_PLANE1}, {"clip_plane2", GL_CLIP_PLANE2},
      {"clip_plane3", GL_CLIP_PLANE3}, {"clip_plane4", GL_CLIP_PLANE4}, {"clip_plane5", GL_CLIP_PLANE5});
// Plane 0 is left to the fallback, which also catches numbers out of range: 3 gives
// GL_CLIP_PLANE3, but 6 gives GL_CLIP_PLANE0.
CODES(c_clipplane, {1, GL_CLIP_PLANE1}, {2, GL_CLIP_PLANE2}, {3, GL_CLIP_PLANE3}, {4, GL_CLIP_PLANE4},
      {5, GL_CLIP_PLANE5});
WORDS(w_light, {"light0", GL_LIGHT0}, {"light1", GL_LIGHT1}, {"light2", GL_LIGHT2}, {"light3", GL_LIGHT3},
      {"light4", GL_LIGHT4}, {"light5", GL_LIGHT5}, {"light6", GL_LIGHT6}, {"light7", GL_LIGHT7});
// As with the clip planes, 0 and numbers above 7 give the first light.
CODES(c_light, {1, GL_LIGHT1}, {2, GL_LIGHT2}, {3, GL_LIGHT3}, {4, GL_LIGHT4}, {5, GL_LIGHT5}, {6, GL_LIGHT6},
      {7, GL_LIGHT7});
WORDS(w_lightparam, {"ambient", GL_AMBIENT}, {"diffuse", GL_DIFFUSE}, {"specular", GL_SPECULAR},
      {"position", GL_POSITION}, {"spot_direction", GL_SPOT_DIRECTION}, {"spot_exponent", GL_SPOT_EXPONENT},
      {"spot_cutoff", GL_SPOT_CUTOFF}, {"constant_attenuation", GL_CONSTANT_ATTENUATION},
      {"linear_attenuation", GL_LINEAR_ATTENUATION}, {"quadratic_attenuation", GL_QUADRATIC_ATTENUATION});
WORDS(w_materialparam, {"ambient", GL_AMBIENT}, {"diffuse", GL_DIFFUSE}, {"specular", GL_SPECULAR},
      {"emission", GL_EMISSION}, {"ambient_and_diffuse", GL_AMBIENT_AND_DIFFUSE}, {"shininess", GL_SHININESS});
WORDS(w_lightmodel, {"ambient", GL_LIGHT_MODEL_AMBIENT}, {"local_viewer", GL_LIGHT_MODEL_LOCAL_VIEWER},
      {"two_side", GL_LIGHT_MODEL_TWO_SIDE});
WORDS(w_hinttarget, {"perspective_correction", GL_PERSPECTIVE_CORRECTION_HINT},
      {"point_smooth", GL_POINT_SMOOTH_HINT}, {"line_smooth", GL_LINE_SMOOTH_HINT},
      {"polygon_smooth", GL_POLYGON_SMOOTH_HINT}, {"fog", GL_FOG_HINT});
// "fastest" is handled by the fallback, GL_FASTEST, which unknown words and numbers receive too.
WORDS(w_hintmode, {"dont_care", GL_DONT_CARE}, {"nicest", GL_NICEST});
WORDS(w_texenvparam, {"mode", GL_TEXTURE_ENV_MODE}, {"color", GL_TEXTURE_ENV_COLOR});
WORDS(w_texenvmode, {"modulate", GL_MODULATE}, {"decal", GL_DECAL}, {"blend", GL_BLEND}, {"replace", GL_REPLACE});
WORDS(w_texcoord, {"s", GL_S}, {"t", GL_T}, {"r", GL_R}, {"q", GL_Q});
// Code 0 is listed here, unlike in the tables around it, because the number fallback is 0 and not
// GL_S.
CODES(c_texcoord, {0, GL_S}, {1, GL_T}, {2, GL_R}, {3, GL_Q});
WORDS(w_texgenparam, {"texture_gen_mode", GL_TEXTURE_GEN_MODE}, {"object_plane", GL_OBJECT_PLANE},
      {"eye_plane", GL_EYE_PLANE});
CODES(c_texgenparam, {1, GL_OBJECT_PLANE}, {2, GL_EYE_PLANE});
WORDS(w_texgenmode, {"object_linear", GL_OBJECT_LINEAR}, {"sphere_map", GL_SPHERE_MAP}, {"eye_linear", GL_EYE_LINEAR});
// Code 1 has no entry and gives GL_OBJECT_LINEAR, like 0 and other unmatched numbers.
CODES(c_texgenmode, {2, GL_SPHERE_MAP}, {3, GL_EYE_LINEAR});
WORDS(w_texparam, {"mag_filter", GL_TEXTURE_MAG_FILTER}, {"min_filter", GL_TEXTURE_MIN_FILTER},
      {"wrap_s", GL_TEXTURE_WRAP_S}, {"wrap_t", GL_TEXTURE_WRAP_T}, {"border_color", GL_TEXTURE_BORDER_COLOR});
// Filter and wrap values share one table, so the lookup does not check that a value suits the
// parameter it is used with.
WORDS(w_texparamvalue, {"nearest", GL_NEAREST}, {"linear", GL_LINEAR}, {"clamp", GL_CLAMP}, {"repeat", GL_REPEAT});
WORDS(w_fogmode, {"linear", GL_LINEAR}, {"exp", GL_EXP}, {"exp2", GL_EXP2});
// The values are bit masks, so unlike the other tables' enumerations they can be combined.
WORDS(w_clearbuffer, {"color", GL_COLOR_BUFFER_BIT}, {"depth", GL_DEPTH_BUFFER_BIT},
      {"stencil", GL_STENCIL_BUFFER_BIT}, {"accum", GL_ACCUM_BUFFER_BIT});

// The result when no buffer is named, or the name is unknown: colour and depth together, without
// stencil or accumulation.
constexpr GLenum k_color_and_depth = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;

// In the order of SketchTable. A table without integer codes sends every
// number to its fallback.
Table s_tables[] = {
    {w_primitive, {}, GL_LINES, GL_LINES},
    {w_shape_primitive, {}, GL_QUAD_STRIP, GL_QUAD_STRIP},
    {w_capability, {}, 0, 0},
    {w_blend, c_blend, GL_ZERO, GL_ZERO},
    {w_logicop, {}, GL_COPY, GL_COPY},
    {w_cullface, c_cullface, GL_BACK, GL_BACK},
    {w_materialface, c_materialface, GL_FRONT_AND_BACK, GL_FRONT_AND_BACK},
    {w_polygonmode, c_polygonmode, GL_FILL, GL_FILL},
    {w_shademodel, c_shademodel, GL_FLAT, GL_SMOOTH},   // any nonzero number is smooth
    {w_matrixmode, c_matrixmode, GL_MODELVIEW, GL_MODELVIEW},
    {w_clipplane, c_clipplane, GL_CLIP_PLANE0, GL_CLIP_PLANE0},
    {w_light, c_light, GL_LIGHT0, GL_LIGHT0},
    {w_lightparam, {}, GL_AMBIENT, GL_AMBIENT},
    {w_materialparam, {}, GL_AMBIENT_AND_DIFFUSE, GL_AMBIENT_AND_DIFFUSE},
    {w_lightmodel, {}, GL_LIGHT_MODEL_AMBIENT, GL_LIGHT_MODEL_AMBIENT},
    {w_hinttarget, {}, 0, 0},
    {w_hintmode, {}, GL_FASTEST, GL_FASTEST},
    {w_texenvparam, {}, GL_TEXTURE_ENV_MODE, GL_TEXTURE_ENV_MODE},
    {w_texenvmode, {}, GL_MODULATE, GL_MODULATE},
    {w_texcoord, c_texcoord, GL_S, 0},   // an integer beyond 3 gives 0
    {w_texgenparam, c_texgenparam, GL_TEXTURE_GEN_MODE, GL_TEXTURE_GEN_MODE},
    {w_texgenmode, c_texgenmode, GL_OBJECT_LINEAR, GL_OBJECT_LINEAR},
    {w_texparam, {}, 0, 0},
    {w_texparamvalue, {}, 0, 0},
    {w_fogmode, {}, GL_LINEAR, GL_LINEAR},
    {w_clearbuffer, {}, k_color_and_depth, k_color_and_depth},
};

// Set after the whole pass over the tables, so later calls return at once.
bool s_interned = false;

} // namespace

// Fills in the symbol of every word. Two tables holding the same word, such as "texture", get the
// same symbol, and the table searched decides whether it means GL_TEXTURE_2D or GL_TEXTURE.
void sketch_sym_init(void)
{
    if (s_interned)
        return;
    for (Table &t : s_tables)
        for (Word &w : t.words)
            w.sym = gensym(w.name);
    s_interned = true;
}

// Returns the GL value for one atom; a null atom stands for a missing argument. The index is not
// checked, so SketchTable and s_tables must keep the same order and length. In the blend table the
// word "one" and the number 1 both give GL_ONE, while an unknown word gives GL_ZERO.
GLenum sketch_table_lookup(SketchTable which, const t_atom *a)
{
    // Interning here as well means that callers need no particular start-up order; before it, the
    // null symbols would match no word.
    sketch_sym_init();
    const Table &t = s_tables[(size_t)which];
    if (!a)
        return t.fallback;
    if (a->a_type == ATOMTYPE_SYMBOL) {
        // The search is linear and the first match wins, so a word repeated within a table would
        // never reach its second entry.
        for (const Word &w : t.words)
            if (w.sym == a->a_w.w_sym)
                return w.value;
        return t.fallback;
    }
    // Every atom that is not a symbol is treated as a number and converted to an integer before
    // matching.
    long n = (long)atom_getlong(a);
    for (const Code &c : t.codes)
        if (c.code == n)
            return c.value;
    // Kept apart from the word fallback because the two can differ: in the shade model table an
    // unknown word gives GL_FLAT, but the number 5 gives GL_SMOOTH.
    return t.number_fallback;
}

namespace {

// Reads n floats starting at atom index into p, which must have room for n. The index must not be
// negative, since only the upper end is tested.
void point_read(long ac, const t_atom *av, long index, float *p, int n)
{
    // Each element is tested separately, so a short list is read as far as it goes. With ac = 3,
    // index = 1 and n = 3, p receives av[1], av[2] and 0.
    for (int k = 0; k < n; k++)
        p[k] = index + k < ac ? (float)atom_getfloat(av + index + k) : 0.0f;
}

} // namespace

void point_2d_atom_read(long ac, const t_atom *av, long index, float *p)
{
    point_read(ac, av, index, p, 2);
}

void point_3d_atom_read(long ac, const t_atom *av, long index, float *p)
{
    point_read(ac, av, index, p, 3);
}

// A missing fourth component becomes 0, not 1, so a caller needing another default has to supply
// it.
void point_4d_atom_read(long ac, const t_atom *av, long index, float *p)
{
    point_read(ac, av, index, p, 4);
}
