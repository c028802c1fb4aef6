// Colours, rectangles and points as atoms and as dictionary entries: the
// converters between the 16-bit colour record, the t_jrgba colour and
// atoms, and the dictionary getters and appenders built on them. The
// getters answer the dictionary's look-up result (0 when the key was found).
// Any thread, on a dictionary the caller holds.
#pragma once

#include "core/kernel/base/legacycolor.h"
#include "core/kernel/base/types.h"
#include "jpatcherlib/patcher/geometry.h"

struct dictionary;

// With flag bit 1: four float atoms, each channel / 65535 and alpha 1.
// Without: three long atoms, each channel's high byte. Returns the count.
ZUN_EXTERN long rgbtoatoms(const RGBColor *color, t_atom *av, long flags);
// Appends the atoms of rgbtoatoms under the key.
ZUN_EXTERN t_err dictionary_appendrgbcolor(struct dictionary *d, t_symbol *key, const RGBColor *color, long flags);
// Four float atoms: red, green, blue, alpha.
ZUN_EXTERN void jrgbatoatoms(const t_jrgba *color, t_atom *av);
ZUN_EXTERN t_err dictionary_appendjrgba(struct dictionary *d, t_symbol *key, const t_jrgba *color);
// Components from the first atoms present; a missing red, green or blue is
// 0, a missing alpha 1.
ZUN_EXTERN void atomstojrgba(long ac, const t_atom *av, t_jrgba *color);
// The key's atoms through atomstojrgba, or the default when the key is
// missing.
ZUN_EXTERN t_err dictionary_getdefjrgba(struct dictionary *d, t_symbol *key, t_jrgba *color,
                                        const t_jrgba *def);
// Reads exactly three atoms (the count is not used). With flag bit 1: floats
// times 65535, truncated; without: longs times 257, limited to 0 to 65535.
ZUN_EXTERN void atomstorgb(long ac, const t_atom *av, RGBColor *color, long flags);
// The key's atoms through atomstorgb, or the default when the key is missing.
ZUN_EXTERN t_err dictionary_getdefrgbcolor(struct dictionary *d, t_symbol *key, RGBColor *color,
                                           const RGBColor *def, long flags);
// x, y, width, height; -1 when fewer than four values (r untouched).
ZUN_EXTERN t_err dictionary_gettrect(struct dictionary *d, t_symbol *key, t_rect *r);
ZUN_EXTERN t_err dictionary_appendtrect(struct dictionary *d, t_symbol *key, const t_rect *r);
// x and y; -1 when fewer than two values (pt untouched).
ZUN_EXTERN t_err dictionary_gettpt(struct dictionary *d, t_symbol *key, t_pt *pt);
ZUN_EXTERN t_err dictionary_appendtpt(struct dictionary *d, t_symbol *key, const t_pt *pt);
// An old integer rectangle from and to four longs in the order left, top,
// right, bottom; -1 when fewer than four values.
ZUN_EXTERN t_err dictionary_getqdrect(struct dictionary *d, t_symbol *key, Rect *r);
ZUN_EXTERN t_err dictionary_appendqdrect(struct dictionary *d, t_symbol *key, const Rect *r);
