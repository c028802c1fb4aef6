// Fonts: a typeface (by name, slant and weight) at a size, for boxes and
// plug-ins to measure and draw text with; the fonts of boxes; the names the
// toolkit falls back on; the list of installed fonts; and the switches of
// native text.
//
// Sizes are character heights (the height of the letters without the line
// spacing that a font's full height adds) times the global font scale, so a
// size means the same visible letter size in every typeface. Font names are
// matched through the program's own font configuration, which maps the
// system's usual names (Arial, Courier, Geneva ...) to installed fonts.
// Texts are UTF-8. Main thread only, unless a call says otherwise.
#pragma once

#include "jpatcherlib/graphics/jgraphics_types.h"

// ---- Making and sharing.
// A new font (one reference): the named face (null or empty: the default
// sans-serif face), italic for a non-zero slant, bold for a non-zero weight,
// at character height size x the font scale.
ZUN_EXTERN t_jfont *jfont_create(const char *family, t_jgraphics_font_slant slant, t_jgraphics_font_weight weight,
                                 double size);
// A font for an old numbered font: the name registered for the number, or
// "Courier" when none is; plain, at the size.
ZUN_EXTERN t_jfont *jfont_create_from_zunfont(short number, short size);
// Adds a reference; returns the font (null as is).
ZUN_EXTERN t_jfont *jfont_reference(t_jfont *font);
// Drops a reference, freeing the font at the last; the references left (0
// for null).
ZUN_EXTERN long jfont_destroy(t_jfont *font);

// ---- Size and look. Null fonts are ignored.
// Sets the character height to size x the font scale.
ZUN_EXTERN void jfont_set_font_size(t_jfont *font, double size);
// Underlined when underline is non-zero.
ZUN_EXTERN void jfont_set_underline(t_jfont *font, long underline);
// The typeface's full height over its character height; 1.0 for null or a
// face without that measure.
ZUN_EXTERN double jfont_get_heighttocharheightratio(t_jfont *font);

// ---- Measuring.
// Ascent, descent and full height of the font into extents (advances 0);
// nothing when either is null.
ZUN_EXTERN void jfont_extents(t_jfont *font, t_jgraphics_font_extents *extents);
// The width of the text as one line and the font's full height, into the
// outputs that are given; the width is left alone for a null text.
ZUN_EXTERN void jfont_text_measure(t_jfont *font, const char *utf8, double *width, double *height);
// The text wrapped at wrapwidth, left-justified: the size of what it covers
// and its number of lines, into the outputs that are given. maxlines is not
// used.
ZUN_EXTERN void jfont_text_measure_wrapped(t_jfont *font, const char *utf8, double wrapwidth, long maxlines,
                                           double *width, double *height, long *numlines);

// ---- The font scale: every size given to a font is multiplied by it (1.0).
// The font scale; any thread.
ZUN_EXTERN double jgraphics_getfontscale(void);

// ---- Names the toolkit falls back on.
// Sets the name of the default sans-serif face (null or empty: the
// platform's own); the preferences call it at start and on change.
ZUN_EXTERN void jfont_set_juce_default_fontname(const char *utf8);
// Sets the name of the face that draws characters a font lacks (null or
// empty: the platform's own).
ZUN_EXTERN void jfont_set_juce_fallback_fontname(const char *utf8);
// With a null buffer: refreshes the cached platform font name from the
// default sans-serif name (up to 127 bytes). With a buffer: copies the
// cached name into it (at most maxlen bytes, always zero-terminated).
ZUN_EXTERN void jfont_copy_juce_platform_fontname(char *buffer, long maxlen);
// Whether the face draws every character: the native text setting when it
// is on (1); otherwise 1 for exactly "Arial" and 0 for any other name.
ZUN_EXTERN long jgraphics_fontname_hasglyph(const char *utf8);

// ---- Installed fonts.
// The names of the installed fonts, without the style variants of a face
// also listed plain ("F Bold" goes when "F" is there): a new block of
// *count symbols in *list, which the caller frees with sysmem_freeptr.
// Returns 0; an empty list (null block) when none are installed.
ZUN_EXTERN t_err jfont_getfontlist(long *count, t_symbol ***list);

// ---- Native text settings: process-wide, any thread.
// Native text (the platform's shaping and glyph drawing) is on; off at start.
ZUN_EXTERN long jgraphics_getnativetextrendering(void);
// Switches native text on (non-zero) or off; layouts made later follow it.
ZUN_EXTERN void jgraphics_setnativetextrendering(long on);
// Native text is drawn into images with transparency too; on at start.
ZUN_EXTERN long jgraphics_getnativetextrenderingtotransparentimages(void);
// Sets the above.
ZUN_EXTERN void jgraphics_setnativetextrenderingtotransparentimages(long on);
// The largest character height drawn with subpixel smoothing (16.0 at start).
ZUN_EXTERN float jgraphics_getmaxcharheightforsubpixelantialiasing(void);
// Sets the above.
ZUN_EXTERN void jgraphics_setmaxcharheightforsubpixelantialiasing(float height);
// Text can be smoothed onto transparent backgrounds: always 1.
ZUN_EXTERN long jgraphics_system_canantialiastexttotransparentbg(void);

// ---- Fonts of boxes: read the box attributes "fontname", "fontface" (0
// plain, 1 bold, 2 italic, 3 bold italic) and "fontsize".
// A new font (one reference) of the box's name, face and size; null for a
// null box.
ZUN_EXTERN t_jfont *jbox_createfont(t_object *box);
// The box's weight (1 for bold faces, else 0) and slant (1 for italic faces)
// into the outputs that are given; returns the slant.
ZUN_EXTERN long jbox_fontface_to_weight_slant(t_object *box, long *weight, long *slant);
// 1 when the box's face is bold, else 0.
ZUN_EXTERN long jbox_get_font_weight(t_object *box);
// 1 when the box's face is italic, else 0.
ZUN_EXTERN long jbox_get_font_slant(t_object *box);
