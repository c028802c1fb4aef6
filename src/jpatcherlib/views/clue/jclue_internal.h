// The clue window's record and module state, for the clue window's own
// files and its tests; not offered to plug-ins and may change. C++ only.
#pragma once

#include "core/kernel/base/types.h"
#include "jpatcherlib/views/clue/jclue_runtime.h"

// The one clue object while its window exists.
struct t_jclue {
    t_object c_ob;
    t_object *c_patcher;      // the "Clue" patcher; attached
    t_object *c_textbox;      // the comment of the text
    t_object *c_headingbox;   // the comment of the heading
    t_object *c_view;         // the patcher's first view once attached, else null
    char c_listening;         // 1 once attached to the view
    char c_usertext;          // the kind shown: 0 system, nonzero user
};

// The clue object, or null while no window exists.
t_jclue *jclue_instance(void);
// The texts and kind written last (shown again when the window opens).
const char *jclue_lastheading(void);
const char *jclue_lasttext(void);
long jclue_lastkind(void);

// The module's settings behind the preferences. A colour set while the
// window shows text of its kind applies at once; the text colour goes to
// both boxes. The rectangle is where the window opens next (an open window
// stays where it is); reading it gives the open window's.
void jclue_getbgcolor(t_jrgba *c);
void jclue_setbgcolor(const t_jrgba *c);
void jclue_getanncolor(t_jrgba *c);
void jclue_setanncolor(const t_jrgba *c);
void jclue_gettextcolor(t_jrgba *c);
void jclue_settextcolor(const t_jrgba *c);
void jclue_getrect(t_rect *r);
void jclue_setrect(const t_rect *r);
char jclue_getstartup(void);
void jclue_setstartup(char on);
// Defines the five preferences on the zun object (once; nothing without
// the shell).
void jclue_definepreferences(void);

// Lays the heading and the text out for the view's size (when attached).
void jclue_layout(t_jclue *x);
