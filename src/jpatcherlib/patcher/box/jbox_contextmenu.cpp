// The box's context menu in a locked view and the drag-hover messages. The
// menu's items come from the parameter layer and the class, are counted
// against the tables' 256 entries, and show through the drawing seam (the
// popup menus live above the patchers); the parameter layer is reached
// through its seam, whose null slots offer nothing.
#include "jpatcherlib/patcher/box/jbox_contextmenu.h"

#include "core/kernel/base/post.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/drawing_seam.h"
#include "jpatcherlib/patcher/parameter_seam.h"

namespace {

// Scratch space on the caller's stack, zeroed at the start, so an untouched entry has no text,
// word or flags. The three arrays run in parallel, and pointers into them hold only until
// jbox_boxcontextmenu returns.
struct ContextMenuTables {
    t_symbol *items[JBOX_CONTEXTMENU_MAX] = {};
    void *words[JBOX_CONTEXTMENU_MAX] = {};
    long flags[JBOX_CONTEXTMENU_MAX] = {};

    // A view that skips the first entries. With first = 3 the adder writes from index 3 and has
    // room 253; with first = 256 the pointers are one past the end and room is 0.
    t_jbox_contextmenu_tables from(long first)
    {
        return {items + first, words + first, flags + first, JBOX_CONTEXTMENU_MAX - first};
    }
};

using t_locked_contextmenu = void (*)(t_object *, long *, t_jbox_contextmenu_tables *);

// The parameter's colour of that name, else the default.
t_jrgba menu_colour(t_object *box, const char *name, t_jrgba fallback)
{
    t_jrgba c = fallback;
    if (auto colour = parameter_seam().contextmenu_color)
        if (!colour(box, gensym(name), &c))
            c = fallback;
    return c;
}

// Null when the preference slot is empty, the lookup fails or the value isn't a symbol.
t_symbol *system_fontname()
{
    t_atom a;
    auto get = shell_seam().preference_get;
    if (get && get(gensym("system_fontname"), &a) && atom_gettype(&a) == ATOMTYPE_SYMBOL)
        return atom_getsym(&a);
    return nullptr;
}

} // namespace

long jbox_boxcontextmenu(t_jbox *b, t_object *view, t_pt, long)
{
    if (!b)
        return 0;
    auto *box = (t_object *)b;
    ContextMenuTables tables;
    long parameters = 0, own = 0;
    if (object_attr_getlong(box, gensym("parameter_enable")))
        if (auto items = parameter_seam().contextmenu_items) {
            t_jbox_contextmenu_tables at = tables.from(0);
            parameters = items(box, &at);
        }
    auto classitems = (t_locked_contextmenu)object_getmethod(box, gensym("locked_contextmenu"));
    // A count outside 0 to 256 is replaced by 0 here, so that the pointers stay within the arrays;
    // the range check below then refuses the menu.
    t_jbox_contextmenu_tables at = tables.from(parameters < 0 || parameters > JBOX_CONTEXTMENU_MAX ? 0 : parameters);
    if (classitems && parameters >= 0 && parameters <= JBOX_CONTEXTMENU_MAX)
        classitems(box, &own, &at);
    long count = parameters + own;
    if (parameters < 0 || own < 0 || count > JBOX_CONTEXTMENU_MAX) {
        object_error(box, "context menu: %ld items, more than %ld", count, (long)JBOX_CONTEXTMENU_MAX);
        return 0;
    }
    if (count == 0)
        return 0;

    const t_jrgba fg = menu_colour(box, "control_fg", {0, 0.019608, 0.078431, 1});
    t_boxmenu menu = {tables.items, tables.flags, count, system_fontname(), 10.5, fg,
                      menu_colour(box, "control_text_bg", {0.909804, 0.909804, 0.909804, 1}), fg,
                      menu_colour(box, "selection", {0.976471, 0.823529, 0.054902, 1})};
    auto popup = drawing_seam().boxmenu_popup;
    long chosen = popup ? popup(box, view, &menu) : 0;
    // Ids run from 1 across both groups, but the parameter action counts from 0. With 3 parameter
    // items, id 3 becomes action 2 and id 4 goes to the class unchanged, as 4. An id of 0, also
    // used when no popup slot is set, runs nothing.
    if (chosen > 0 && chosen <= parameters) {
        if (auto action = parameter_seam().contextaction)
            action(box, chosen - 1);
    } else if (chosen > parameters && classitems) {
        classitems(box, &chosen, &at);
    }
    return count;
}

void jbox_dragenter(t_jbox *b, t_object *, t_object *)
{
    if (!b)
        return;
    // Set before the redraw, so that painting finds the new state.
    b->b_draghover = 1;
    jbox_redraw(b);
}

void jbox_dragexit(t_jbox *b, t_object *, t_object *)
{
    if (!b)
        return;
    b->b_draghover = 0;
    jbox_redraw(b);
}

void jbox_dragmove(t_jbox *, t_object *, t_object *)
{
}

long jbox_is_empty_newobj(t_jbox *b)
{
    // Symbols are unique per name, so comparing pointers is enough.
    if (!b || object_classname(b) != gensym("newobj"))
        return 0;
    t_object *field = jbox_get_textfield(b);
    if (!field)
        return 0;
    char *text = nullptr;
    long size = 0;
    object_method(field, gensym("gettextptr"), &text, &size);
    // A text pointer left null counts as empty. A single space does not, since only the first
    // character is tested.
    return !text || !*text;
}
