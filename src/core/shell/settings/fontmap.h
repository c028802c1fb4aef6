// The shell's small tables: the font-name maps that old patchers are read and
// saved through, and the keyboard-shortcut table that "shortcut" messages to
// the zun object fill. Main thread only.
#pragma once

#include "core/kernel/base/types.h"

// Makes both font maps empty; later calls do nothing. Start-up calls it.
ZUN_EXTERN void fontmap_init(void);
// The load map: sets the replacement of the font's entry, or appends one
// (generic flag 0, or 1 for the generic form). The zun object's "fontmap" and
// "genericfontmap".
ZUN_EXTERN void fontmap_add(void *receiver, t_symbol *font, t_symbol *replacement);
ZUN_EXTERN void fontmap_addgeneric(void *receiver, t_symbol *font, t_symbol *replacement);
// The save map: always appends an entry ("savefontmap",
// "genericsavefontmap").
ZUN_EXTERN void fontmap_addsave(void *receiver, t_symbol *font, t_symbol *replacement);
ZUN_EXTERN void fontmap_addsavegeneric(void *receiver, t_symbol *font, t_symbol *replacement);
// The replacement of the first load-map entry of the font, with *mapped 1;
// else the font itself with *mapped 0.
ZUN_EXTERN t_symbol *fontmap_getmapping(t_symbol *font, long *mapped);
// The replacement of the first save-map entry of the font, else the font.
ZUN_EXTERN t_symbol *fontmap_getsavemapping(t_symbol *font);

// Appends a shortcut: a copy of the key atom and the other atoms as text (the
// zun object's "shortcut" with at least two atoms; fewer do nothing).
ZUN_EXTERN void shortcut_addentry(void *receiver, t_symbol *s, long ac, t_atom *av);
// Finds the first shortcut whose key equals the text's first atom (numbers
// compared as floats): 1 with its text in *result, else 0.
ZUN_EXTERN long shortcut_interrogate(const char *text, t_symbol **result);
