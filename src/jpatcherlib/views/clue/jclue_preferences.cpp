// The clue window's settings and the five preferences of category "Clue"
// that read and set them: where the window opens, whether it opens at
// start-up, the system and annotation backgrounds and the text colour.
#include "jpatcherlib/views/clue/jclue.h"
#include "jpatcherlib/views/clue/jclue_internal.h"

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/graphics/jrgba.h"
#include "jpatcherlib/patcher/jpatcher.h"

namespace {

// Holds the settings as statics outside the clue object, so they can be read and set with no
// window, and bridges them to the preferences. A preference's getter packs a setting into atoms;
// its setter unpacks atoms and calls the matching jclue_set function, except for start-up, which
// works on its static directly. Colour setters store first and then refresh an open window: the
// backgrounds by writing the last text again, the text colour by a message to both boxes. The
// rectangle is read from the open window's view when there is one.
t_rect s_rect = {200, 200, 140, 300};
// Divided by 255.0 because 250 / 255 in whole numbers would give 0; as written, 250 becomes about
// 0.98.
t_jrgba s_bgcolor = {250 / 255.0, 255 / 255.0, 206 / 255.0, 1};
t_jrgba s_anncolor = {255 / 255.0, 227 / 255.0, 167 / 255.0, 1};
t_jrgba s_textcolor = {0, 0, 0, 1};
char s_startup = 0;

// The open window's view, else null.
t_object *open_view()
{
    t_jclue *x = jclue_instance();
    return x && x->c_patcher ? jpatcher_get_firstview((t_jpatcher *)x->c_patcher) : nullptr;
}

// A shown text of the kind takes its new background at once.
void recolour(bool usertext)
{
    t_jclue *x = jclue_instance();
    // With a built-in clue showing, a new annotation colour is therefore only stored. Kind -1
    // makes the rewrite keep the kind, so the same text comes back on its new background.
    if (x && x->c_patcher && (x->c_usertext != 0) == usertext)
        jclue_writetext(-1, jclue_lastheading(), jclue_lasttext());
}

t_err hand_out_colour(const t_jrgba &c, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc_array(4, ac, av, &alloc))
        return -1;
    jrgba_to_atoms(&c, *av);
    *ac = 4;
    return 0;
}

t_err rect_get(t_object *, t_attr *, long *ac, t_atom **av)
{
    t_rect r;
    jclue_getrect(&r);
    char alloc = 0;
    if (atom_alloc_array(4, ac, av, &alloc))
        return -1;
    atom_setfloat(*av, r.x);
    atom_setfloat(*av + 1, r.y);
    atom_setfloat(*av + 2, r.width);
    atom_setfloat(*av + 3, r.height);
    *ac = 4;
    return 0;
}

t_err rect_set(t_object *, t_attr *, long ac, t_atom *av)
{
    // All four numbers or nothing: a shorter list is refused and the stored rectangle stays.
    if (ac < 4 || !av)
        return -1;
    t_rect r = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    jclue_setrect(&r);
    return 0;
}

t_err startup_get(t_object *, t_attr *, long *ac, t_atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc))
        return -1;
    atom_setlong(*av, s_startup);
    return 0;
}

t_err startup_set(t_object *, t_attr *, long ac, t_atom *av)
{
    // Any nonzero number is stored as 1, so 5 reads back as 1. An empty list changes nothing and
    // still returns 0.
    if (ac > 0 && av)
        s_startup = atom_getlong(av) ? 1 : 0;
    return 0;
}

// The getter is a template argument because the attribute signature has no place for it; each
// colour preference so gets a function of its own that can be cast to method.
template <void (*get)(t_jrgba *)> t_err colour_get(t_object *, t_attr *, long *ac, t_atom **av)
{
    t_jrgba c;
    get(&c);
    return hand_out_colour(c, ac, av);
}

template <void (*set)(const t_jrgba *)> t_err colour_set(t_object *, t_attr *, long ac, t_atom *av)
{
    t_jrgba c;
    // Converted into a local first, so atoms that make no colour leave the stored one untouched.
    if (atoms_to_jrgba(ac, av, &c) != 0)
        return -1;
    set(&c);
    return 0;
}

} // namespace

void jclue_getbgcolor(t_jrgba *c)
{
    *c = s_bgcolor;
}

void jclue_setbgcolor(const t_jrgba *c)
{
    s_bgcolor = *c;
    recolour(false);
}

void jclue_getanncolor(t_jrgba *c)
{
    *c = s_anncolor;
}

void jclue_setanncolor(const t_jrgba *c)
{
    s_anncolor = *c;
    recolour(true);
}

void jclue_gettextcolor(t_jrgba *c)
{
    *c = s_textcolor;
}

void jclue_settextcolor(const t_jrgba *c)
{
    // Stored before the window is looked for, so the colour is kept even when there is none to
    // recolour.
    s_textcolor = *c;
    t_jclue *x = jclue_instance();
    if (!x)
        return;
    t_atom av[4];
    jrgba_to_atoms(c, av);
    for (t_object *box : {x->c_headingbox, x->c_textbox})
        if (box && object_isalive(box))
            object_method_typed(box, gensym("textcolor"), 4, av, nullptr);
}

void jclue_getrect(t_rect *r)
{
    double rect[4];
    // Only a full set of four values counts; otherwise the stored rectangle answers. After
    // jclue_setrect with a window open, jclue_getrect therefore still gives the window's place and
    // not the one just set.
    if (t_object *view = open_view(); view && object_attr_getdouble_array(view, gensym("rect"), 4, rect) == 4) {
        *r = {rect[0], rect[1], rect[2], rect[3]};
        return;
    }
    *r = s_rect;
}

void jclue_setrect(const t_rect *r)
{
    s_rect = *r;
}

char jclue_getstartup(void)
{
    return s_startup;
}

void jclue_setstartup(char on)
{
    s_startup = on ? 1 : 0;
}

void jclue_definepreferences(void)
{
    static bool defined = false;
    auto define = shell_seam().preferences_define;
    // The flag is set only past this test, so a call made while the shell has not filled the seam
    // does not use up the one chance: a later call still defines the preferences.
    if (defined || !define)
        return;
    defined = true;
    constexpr long hidden = 1;
    define("cluewindow_rect", "atom", "Clue Window Location", "rect", "Clue", 0, (method)rect_get,
           (method)rect_set, hidden);
    define("cluewindow_startup", "char", "Clue Window at Startup", "onoff", "Clue", 0, (method)startup_get,
           (method)startup_set, hidden);
    define("cluewindow_bgcolor", "atom", "Clue Window Background Color", "rgba", "Clue", 0,
           (method)colour_get<jclue_getbgcolor>, (method)colour_set<jclue_setbgcolor>, 0);
    define("cluewindow_textcolor", "atom", "Clue Window Text Color", "rgba", "Clue", 0,
           (method)colour_get<jclue_gettextcolor>, (method)colour_set<jclue_settextcolor>, 0);
    define("cluewindow_anncolor", "atom", "Clue Window Annotation Color", "rgba", "Clue", 0,
           (method)colour_get<jclue_getanncolor>, (method)colour_set<jclue_setanncolor>, 0);
}
