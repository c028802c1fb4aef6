// The platform libraries behind native text and imported images (GLib,
// Pango with cairo, gdk-pixbuf), opened on first use rather than when the
// program starts: most runs draw no native text and import no image, and
// loading these libraries with the two dozen they stand on took about half
// of an empty start. Not offered to plug-ins and may change; only the
// library's own files include it.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

// Each table names the calls its users make, every one under the library's
// own name, so that a call reads `lib.pango_layout_new(context)`.
#define ZUN_NATIVE_GLIB_CALLS(X)                                                                                \
    X(g_utf8_validate) X(g_utf8_make_valid) X(g_utf8_get_char) X(g_unichar_isspace) X(g_free) X(g_slist_free) \
    X(g_error_free) X(g_object_ref) X(g_object_unref)

// What the macros of <glib.h> read: the byte count of a UTF-8 sequence by
// its first byte, and the class bits of each ASCII character.
#define ZUN_NATIVE_GLIB_DATA(X) X(g_utf8_skip) X(g_ascii_table)

#define ZUN_NATIVE_TEXT_CALLS(X)                                                                                 \
    X(pango_layout_new) X(pango_layout_set_text) X(pango_layout_set_font_description)                           \
    X(pango_layout_set_attributes) X(pango_layout_get_log_attrs_readonly) X(pango_layout_get_lines_readonly)   \
    X(pango_layout_get_extents) X(pango_layout_get_baseline) X(pango_glyph_string_get_width)                    \
    X(pango_glyph_item_get_logical_widths) X(pango_font_map_create_context) X(pango_font_description_new)       \
    X(pango_font_description_free) X(pango_font_description_set_weight) X(pango_font_description_set_style)    \
    X(pango_font_description_set_family_static) X(pango_font_description_set_absolute_size)                    \
    X(pango_fc_font_map_set_config) X(pango_context_set_round_glyph_positions) X(pango_cairo_show_layout)      \
    X(pango_cairo_font_map_new_for_font_type) X(pango_cairo_context_set_font_options)                          \
    X(pango_attr_underline_new) X(pango_attr_list_new) X(pango_attr_list_insert) X(pango_attr_list_unref)      \
    X(cairo_image_surface_create_for_data) X(cairo_surface_flush) X(cairo_surface_destroy) X(cairo_create)     \
    X(cairo_destroy) X(cairo_translate) X(cairo_transform) X(cairo_matrix_init) X(cairo_move_to)               \
    X(cairo_set_source_rgba) X(cairo_font_options_create) X(cairo_font_options_destroy)                        \
    X(cairo_font_options_set_antialias) X(cairo_font_options_set_subpixel_order)                               \
    X(cairo_font_options_set_hint_style) X(cairo_font_options_set_hint_metrics)

#define ZUN_NATIVE_PIXBUF_CALLS(X)                                                                               \
    X(gdk_pixbuf_new_from_file) X(gdk_pixbuf_loader_new_with_type) X(gdk_pixbuf_loader_write)                  \
    X(gdk_pixbuf_loader_close) X(gdk_pixbuf_loader_get_pixbuf) X(gdk_pixbuf_add_alpha)                         \
    X(gdk_pixbuf_get_bits_per_sample) X(gdk_pixbuf_get_colorspace) X(gdk_pixbuf_get_width)                     \
    X(gdk_pixbuf_get_height) X(gdk_pixbuf_get_rowstride) X(gdk_pixbuf_get_pixels) X(gdk_pixbuf_get_formats)   \
    X(gdk_pixbuf_format_is_disabled) X(gdk_pixbuf_format_get_name) X(gdk_pixbuf_get_file_info)                \
    X(gdk_pixbuf_get_has_alpha) X(gdk_pixbuf_get_n_channels) X(gdk_pixbuf_loader_new)

#define ZUN_NATIVE_FIELD(name) decltype(&::name) name = nullptr;

// GLib and GObject: UTF-8 text, lists, errors and object references.
struct NativeGlib {
    ZUN_NATIVE_GLIB_CALLS(ZUN_NATIVE_FIELD)
    ZUN_NATIVE_GLIB_DATA(ZUN_NATIVE_FIELD)

    // g_utf8_next_char and g_ascii_isspace of <glib.h>, over the tables.
    const char *utf8_next_char(const char *p) const { return p + (*g_utf8_skip)[(unsigned char)*p]; }
    bool ascii_isspace(char c) const { return ((*g_ascii_table)[(unsigned char)c] & G_ASCII_SPACE) != 0; }
};

// The text engine: Pango's layouts over its fontconfig font map, drawn by cairo.
struct NativeText {
    ZUN_NATIVE_TEXT_CALLS(ZUN_NATIVE_FIELD)
};

// The image importer.
struct NativePixbuf {
    ZUN_NATIVE_PIXBUF_CALLS(ZUN_NATIVE_FIELD)
};

#undef ZUN_NATIVE_FIELD

// Each library opened at its first use on any thread and kept for the
// run, with every call found. When one cannot be opened (an installation
// without it) a line on standard error names it and the program ends, as a
// program linked with it ends when the loader cannot find it.
const NativeGlib &native_glib();
const NativeText &native_text();
const NativePixbuf &native_pixbuf();
