// Compiled as C11: every public header of the drawing library, and a drawing
// made through them as a plug-in written in C would make it: a surface, a
// context with a scaled user matrix, a filled and a stroked path, patterns,
// colour records, matrix records, an SVG text, text measured, laid out and
// drawn, an image resampled, a native image's pixels, the picture importer's
// options, and the records' layout.
#include "jpatcherlib/graphics/bitwrap/bitwrap.h"
#include "jpatcherlib/graphics/gl/sketch_native_image.h"
#include "jpatcherlib/graphics/text/jfont.h"
#include "jpatcherlib/graphics/jgraphics.h"
#include "jpatcherlib/graphics/jgraphics_context.h"
#include "jpatcherlib/graphics/images/jgraphics_image.h"
#include "jpatcherlib/graphics/jgraphics_matrix.h"
#include "jpatcherlib/graphics/jgraphics_paint.h"
#include "jpatcherlib/graphics/jgraphics_path.h"
#include "jpatcherlib/graphics/jgraphics_pattern.h"
#include "jpatcherlib/graphics/images/jgraphics_surface.h"
#include "jpatcherlib/graphics/images/qtimage.h"
#include "jpatcherlib/graphics/text/jgraphics_text.h"
#include "jpatcherlib/graphics/jgraphics_types.h"
#include "jpatcherlib/graphics/jrgba.h"
#include "jpatcherlib/graphics/images/jsvg.h"
#include "jpatcherlib/graphics/text/jtextlayout.h"

#include "c_api.h"
#include "graphics_records.h"

// Codes the plug-in interface fixes.
_Static_assert(JGRAPHICS_FORMAT_ARGB32 == 0 && JGRAPHICS_FORMAT_RGB24 == 1, "surface formats");
_Static_assert(JGRAPHICS_PATTERN_TYPE_RADIAL == 3 && JGRAPHICS_EXTEND_PAD == 3, "pattern codes");
_Static_assert(sizeof(t_jgraphics_line_cap) == 4, "codes are 32-bit");
_Static_assert(JGRAPHICS_TEXT_JUSTIFICATION_CENTERED == 36 && JGRAPHICS_TEXTLAYOUT_USEELLIPSIS == 2, "text codes");

// Reads a pixel back as 8-bit components.
static int pixel_is(t_jsurface *s, long x, long y, int r, int g, int b, int a)
{
    t_jrgba c;
    jgraphics_image_surface_get_pixel(s, x, y, &c);
    return (int)(c.red * 255 + 0.5) == r && (int)(c.green * 255 + 0.5) == g && (int)(c.blue * 255 + 0.5) == b
           && (int)(c.alpha * 255 + 0.5) == a;
}

// A filled square and a stroked line, drawn under a scaling by 2.
static void draw_and_read_back(void)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 20, 20);
    t_jgraphics *g = jgraphics_create(s);
    if (!C_API_CHECK(s && g))
        return;
    t_jrgba blue;
    jrgba_set(&blue, 0, 0, 1, 1);
    jgraphics_scale(g, 2, 2);
    jgraphics_set_source_jrgba(g, &blue);
    jgraphics_rectangle(g, 1, 1, 3, 3);   // (2, 2) .. (8, 8) on the surface
    jgraphics_fill(g);
    C_API_CHECK(pixel_is(s, 2, 2, 0, 0, 255, 255));
    C_API_CHECK(pixel_is(s, 8, 8, 0, 0, 0, 0));

    jgraphics_set_source_rgb(g, 1, 0, 0);
    jgraphics_set_line_width(g, 1);
    jgraphics_move_to(g, 0, 7);
    jgraphics_line_to(g, 10, 7);   // rows 13 and 14
    jgraphics_stroke(g);
    C_API_CHECK(pixel_is(s, 10, 13, 255, 0, 0, 255));
    C_API_CHECK(pixel_is(s, 10, 12, 0, 0, 0, 0));

    double x = 1, y = 1;
    jgraphics_user_to_device(g, &x, &y);
    C_API_CHECK(x == 2 && y == 2);
    C_API_CHECK(jgraphics_destroy(g) == 0);
    jgraphics_surface_destroy(s);
}

// A gradient painted across a surface, and a pattern's settings.
static void patterns(void)
{
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 10, 1);
    t_jgraphics *g = jgraphics_create(s);
    t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 10, 0);
    jgraphics_pattern_add_color_stop_rgba(p, 0, 1, 0, 0, 1);
    jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 1, 0, 1);
    C_API_CHECK(jgraphics_pattern_get_type(p) == JGRAPHICS_PATTERN_TYPE_LINEAR);
    jgraphics_set_source(g, p);
    C_API_CHECK(jgraphics_pattern_destroy(p) == 1);   // the context still holds it
    jgraphics_paint(g);
    t_jrgba left, right;
    jgraphics_image_surface_get_pixel(s, 0, 0, &left);
    jgraphics_image_surface_get_pixel(s, 9, 0, &right);
    C_API_CHECK(left.red > 0.8 && left.green < 0.2);
    C_API_CHECK(right.green > 0.8 && right.red < 0.2);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
}

// Matrix records append; colour records go to and from atoms.
static void records(void)
{
    t_jmatrix m;
    double x = 1, y = 1;
    jgraphics_matrix_init_identity(&m);
    jgraphics_matrix_translate(&m, 10, 0);
    jgraphics_matrix_scale(&m, 2, 2);
    jgraphics_matrix_transform_point(&m, &x, &y);
    C_API_CHECK(x == 22 && y == 2);

    t_rect r = {0, 0, 10, 10};
    C_API_CHECK(jgraphics_ptinrect(0, 0, r) == 1 && jgraphics_ptinrect(10, 5, r) == 0);

    t_atom av[4];
    t_jrgba c = {0.25, 0.5, 0.75, 1}, back = {0, 0, 0, 0};
    jrgba_to_atoms(&c, av);
    C_API_CHECK(atoms_to_jrgba(4, av, &back) == 0);
    C_API_CHECK(jrgba_compare(&c, &back) == 1);
    C_API_CHECK(atoms_to_jrgba(2, av, &back) == -1);
}

static void svg_text(void)
{
    t_jsvg *svg = jsvg_create_from_xmlstring(
        "<svg xmlns='http://www.w3.org/2000/svg' width='6' height='4'><rect width='6' height='4'/></svg>");
    double w = 0, h = 0;
    jsvg_get_size(svg, &w, &h);
    C_API_CHECK(svg && w == 6 && h == 4);
    jsvg_destroy(svg);
}

// A font measured, a text laid out in a box and drawn, a line shown.
static void text(void)
{
    t_jfont *font = jfont_create("Arial", JGRAPHICS_FONT_SLANT_NORMAL, JGRAPHICS_FONT_WEIGHT_BOLD, 12);
    double width = 0, height = 0;
    long lines = 0;
    jfont_text_measure(font, "plug-in", &width, &height);
    C_API_CHECK(width > 20 && height > 12);
    C_API_CHECK(jfont_get_heighttocharheightratio(font) > 1);

    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 100, 40);
    t_jgraphics *g = jgraphics_create(s);
    t_jtextlayout *layout = jtextlayout_create();
    t_jrgba black = {0, 0, 0, 1};
    jtextlayout_settextcolor(layout, &black);
    jtextlayout_set(layout, "one two three", font, 0, 0, 45, 40, JGRAPHICS_TEXT_JUSTIFICATION_LEFT,
                    (t_jgraphics_textlayout_flags)0);
    jtextlayout_measure(layout, 0, -1, 1, &width, &height, &lines);
    C_API_CHECK(lines == 3 && jtextlayout_getnumchars(layout) == 13);
    t_rect box;
    C_API_CHECK(jtextlayout_getcharbox(layout, 13, &box) == -1);
    C_API_CHECK(jtextlayout_draw(layout, g) == 0);
    jtextlayout_destroy(layout);

    jgraphics_select_jfont(g, font);
    jgraphics_move_to(g, 0, 30);
    jgraphics_show_text(g, "x");
    C_API_CHECK(jfont_destroy(font) == 0);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
}

// A 2 x 1 image doubled to 3 x 1 with the triangle filter, through a
// descriptor filled as a plug-in fills it; a native image's pixel.
static void resampling(void)
{
    unsigned char src[8] = {0, 0, 0, 255, 200, 100, 50, 255}, dst[12] = {0};
    t_bitwrap s = {src, 2, 1, 8, 4, 8, 0}, d = {dst, 3, 1, 12, 4, 8, 0};
    C_API_CHECK(bitwrap_interp(&s, &d, bitwrap_triangle_filter, 0) == 0);
    C_API_CHECK(dst[4] == 100 && dst[5] == 50 && dst[6] == 25 && dst[8] == 200);
    s.planecount = 3;
    C_API_CHECK(bitwrap_interp(&s, &d, bitwrap_filter_default(), 0) == -1);

    t_sketch_native_image *image = sketch_native_image_new(5, 2);
    float rgba[4];
    C_API_CHECK(sketch_native_image_getrowstride(image) == 32);
    C_API_CHECK(sketch_native_image_setpixelfloat(image, 4, 1, 1, 0, 0, 1) == 0);
    C_API_CHECK(sketch_native_image_getpixelfloat(image, 4, 1, rgba) == 0 && rgba[0] == 1 && rgba[1] == 0);
    sketch_native_image_free(image);
}

// The picture importer's options as a C plug-in sets them: the defaults, the
// -1 answers for null options and the refused pixel format 0.
static void picture_options(void)
{
    t_qti_extra *extra = qti_extra_new();
    long mode = -5, format = 0;
    int32_t matrix[9] = {0};
    if (!C_API_CHECK(extra != NULL))
        return;
    C_API_CHECK(qti_extra_scalemode_get(extra, &mode) == 0 && mode == QTI_SCALEMODE_NONE);
    C_API_CHECK(qti_extra_pixelformat_get(extra, &format) == 0 && format == QTI_PIXELFORMAT_ARGB);
    C_API_CHECK(qti_extra_matrix_get(extra, matrix) == 0 && matrix[0] == 0x10000 && matrix[8] == 0x40000000);
    C_API_CHECK(qti_extra_pixelformat_set(extra, 0) == -1);
    C_API_CHECK(qti_extra_pixelformat_set(extra, QTI_PIXELFORMAT_BGRA) == 0);
    C_API_CHECK(qti_extra_scalemode_get(NULL, &mode) == -1 && qti_extra_time_set(NULL, 1000) == -1);
    qti_extra_free(extra);
    qti_extra_free(NULL);
}

// Every record has the size C++ gives it.
static void check_layouts(void)
{
#define C_API_SAME_SIZE(type) \
    c_api_check(sizeof(type) == c_api_cxx_sizeof(#type), "C and C++ size of " #type, __FILE__, __LINE__);
    C_API_GRAPHICS_RECORDS(C_API_SAME_SIZE)
#undef C_API_SAME_SIZE
}

int c_api_graphics(void)
{
    int before = c_api_failures();
    check_layouts();
    draw_and_read_back();
    patterns();
    records();
    svg_text();
    text();
    resampling();
    picture_options();
    return c_api_failures() - before;
}
