// What the shell reaches of the console: its saved rectangle and font,
// which its preferences "zunwindow_rect", "zunwindow_fontname" and
// "zunwindow_fontsize" read and set. For the runtime's own libraries, not
// offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/base/types.h"

struct _jzunwindow;

// The open console window's rectangle, else the saved one. Main thread.
void jzunwindow_getrect(t_rect *r);
// The rectangle the console window opens at next (730 100 475 480 at first).
void jzunwindow_getsavedrect(t_rect *r);
void jzunwindow_setsavedrect(const t_rect *r);
// The console font: a size above 0 and a name (not null) replace the
// console's; with a console (null: none) its table takes them, with the row
// height that fits them. The preferences pass no console: the font applies
// when the console patcher is next made. Main thread.
void jzunwindow_setfont(struct _jzunwindow *x, t_symbol *name, double size);
// The console font, "Arial" 12 at first. Any thread.
t_symbol *jzunwindow_fontname(void);
double jzunwindow_fontsize(void);
