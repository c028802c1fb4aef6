// Box accessors: each reads or writes one box attribute through the kernel,
// so the box class's getters and setters (constraints, notifications) apply
// exactly as for a message from the user.
#include "jpatcherlib/patcher/box/jbox_accessors.h"

#include "core/kernel/containers/attr_args.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "jpatcherlib/patcher/box/jbox_rect.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"

namespace {

// Turns typed C++ calls into attribute reads and writes by name: a call interns the attribute's
// name and hands the value to the kernel, which runs whatever getter or setter the box's class
// registered. Byte flags go through the two char helpers below, and calls that depend on a view
// pick the rectangle's name first. The last group works differently: it sends messages to the box,
// works on the class of the box's object, or touches the prototype field directly. Since the
// setters return the kernel's result code, callers learn there whether a value was refused.
long getchar_signed(t_jbox *b, const char *name)
{
    return (long)(signed char)object_attr_getchar(b, gensym(name));
}

// Just the low eight bits of the value reach the attribute: 1 stays 1, 255 arrives as -1 and 256
// arrives as 0. Callers should pass 0 or 1 for a flag.
t_err setchar_truncated(t_jbox *b, const char *name, long value)
{
    return object_attr_setchar(b, gensym(name), (char)(signed char)value);
}

// A null view counts as a patching view, because the test on view comes before the attribute read.
t_symbol *rect_for_view(t_object *view)
{
    bool presentation = view && object_attr_getlong(view, gensym("presentation"));
    return gensym(presentation ? "presentation_rect" : "patching_rect");
}

} // namespace

// ---- Rectangles, positions and sizes.

t_err jbox_set_patching_rect(t_jbox *b, const t_rect *r)
{
    return object_attr_set_rect(b, gensym("patching_rect"), r);
}

t_err jbox_get_presentation_rect(t_jbox *b, t_rect *r)
{
    return object_attr_get_rect(b, gensym("presentation_rect"), r);
}

t_err jbox_set_presentation_rect(t_jbox *b, const t_rect *r)
{
    return object_attr_set_rect(b, gensym("presentation_rect"), r);
}

t_err jbox_set_rect_for_view(t_jbox *b, t_object *view, const t_rect *r)
{
    return object_attr_set_rect(b, rect_for_view(view), r);
}

t_err jbox_get_patching_position(t_jbox *b, t_pt *pos)
{
    return object_attr_getpt(b, gensym("patching_position"), pos);
}

t_err jbox_get_presentation_position(t_jbox *b, t_pt *pos)
{
    return object_attr_getpt(b, gensym("presentation_position"), pos);
}

t_err jbox_get_patching_size(t_jbox *b, t_size *size)
{
    return object_attr_getsize(b, gensym("patching_size"), size);
}

t_err jbox_get_presentation_size(t_jbox *b, t_size *size)
{
    return object_attr_getsize(b, gensym("presentation_size"), size);
}

t_err jbox_set_patching_position(t_jbox *b, const t_pt *pos)
{
    return object_attr_setpt(b, gensym("patching_position"), pos);
}

t_err jbox_set_presentation_position(t_jbox *b, const t_pt *pos)
{
    return object_attr_setpt(b, gensym("presentation_position"), pos);
}

t_err jbox_set_patching_size(t_jbox *b, const t_size *size)
{
    return object_attr_setsize(b, gensym("patching_size"), size);
}

t_err jbox_set_presentation_size(t_jbox *b, const t_size *size)
{
    return object_attr_setsize(b, gensym("presentation_size"), size);
}

t_err jbox_set_rect(t_jbox *b, const t_rect *r)
{
    // An error here leaves the patching rectangle untouched, but an error from the second call
    // comes when the presentation rectangle has already changed; nothing is rolled back.
    if (t_err err = jbox_set_presentation_rect(b, r))
        return err;
    return jbox_set_patching_rect(b, r);
}

t_err jbox_set_position(t_jbox *b, const t_pt *pos)
{
    if (t_err err = jbox_set_presentation_position(b, pos))
        return err;
    return jbox_set_patching_position(b, pos);
}

// ---- Plain attributes.

t_symbol *jbox_get_zunclass(t_jbox *b)
{
    return object_attr_getsym(b, gensym("zunclass"));
}

long jbox_get_hidden(t_jbox *b)
{
    return getchar_signed(b, "hidden");
}

t_err jbox_set_fontname(t_jbox *b, t_symbol *name)
{
    return object_attr_setsym(b, gensym("fontname"), name);
}

t_err jbox_set_fontsize(t_jbox *b, double size)
{
    // The cast brings the size to the atom's float type, which may hold fewer digits than the
    // double passed in.
    return object_attr_setfloat(b, gensym("fontsize"), (t_atom_float)size);
}

t_symbol *jbox_get_hint(t_jbox *b)
{
    // The class's getter makes a symbol from the hint text, so the caller gets a symbol and not a
    // pointer into the box's own text.
    return object_attr_getsym(b, gensym("hint"));
}

t_err jbox_set_hint(t_jbox *b, t_symbol *hint)
{
    return object_attr_setsym(b, gensym("hint"), hint);
}

long jbox_get_hinttrack(t_jbox *b)
{
    return getchar_signed(b, "hinttrack");
}

t_err jbox_set_hinttrack(t_jbox *b, long way)
{
    return setchar_truncated(b, "hinttrack", way);
}

t_jbox *jbox_get_prevobject(t_jbox *b)
{
    return (t_jbox *)object_attr_getobj(b, gensym("prevobject"));
}

t_err jbox_set_varname(t_jbox *b, t_symbol *name)
{
    // The attribute's setter ends in jbox_setname, which may store a different name when this one
    // is taken. Read the name back after the call and don't assume that the one passed in was
    // kept.
    return object_attr_setsym(b, gensym("varname"), name);
}

long jbox_get_canhilite(t_jbox *b)
{
    return getchar_signed(b, "canhilite");
}

long jbox_get_background(t_jbox *b)
{
    return getchar_signed(b, "background");
}

long jbox_get_ignoreclick(t_jbox *b)
{
    return getchar_signed(b, "ignoreclick");
}

t_err jbox_set_ignoreclick(t_jbox *b, long way)
{
    return setchar_truncated(b, "ignoreclick", way);
}

long jbox_get_drawfirstin(t_jbox *b)
{
    return getchar_signed(b, "drawfirstin");
}

long jbox_get_outline(t_jbox *b)
{
    // The attributes that jbox_initclass adds include no "outline", so this pair is of use for
    // classes that declare one of their own.
    return getchar_signed(b, "outline");
}

t_err jbox_set_outline(t_jbox *b, long way)
{
    return setchar_truncated(b, "outline", way);
}

long jbox_get_growy(t_jbox *b)
{
    return getchar_signed(b, "growy");
}

long jbox_get_growboth(t_jbox *b)
{
    return getchar_signed(b, "growboth");
}

long jbox_get_nogrow(t_jbox *b)
{
    return getchar_signed(b, "nogrow");
}

long jbox_get_drawinlast(t_jbox *b)
{
    return getchar_signed(b, "drawinlast");
}

long jbox_get_mousedragdelta(t_jbox *b)
{
    return getchar_signed(b, "mousedragdelta");
}

t_err jbox_set_mousedragdelta(t_jbox *b, long way)
{
    return setchar_truncated(b, "mousedragdelta", way);
}

long jbox_get_presentation(t_jbox *b)
{
    return getchar_signed(b, "presentation");
}

// ---- Questions to the box.

long jbox_get_understanding(t_jbox *b, t_symbol *msg)
{
    if (!b || !msg)
        return 0;
    // A typed message with an answer: the result comes back in an atom.
    t_atom arg, answer;
    atom_setsym(&arg, msg);
    // The answer starts as 0, so a method that returns without filling it reads as "not
    // understood". A failed call gives the same result.
    atom_setlong(&answer, 0);
    if (object_method_typed(b, gensym("understands"), 1, &arg, &answer))
        return 0;
    return (long)atom_getlong(&answer);
}

t_object *jbox_get_autocompletion(t_jbox *b)
{
    t_atom on;
    auto preference = shell_seam().preference_get;
    // The order of the tests matters: the seam's function pointer may be unset, and the atom is
    // uninitialised until the preference call has answered nonzero.
    if (!b || !preference || !preference(gensym("autocompletion"), &on) || !atom_getlong(&on))
        return nullptr;
    t_symbol *sel = gensym("autocompletion");
    // The same word names the preference and the box's method. The lookup comes first so that a
    // box without the method gives null and no message is sent to it.
    if (!object_getmethod(b, sel))
        return nullptr;
    // The method hands the provider out through its argument.
    t_object *provider = nullptr;
    object_method(b, sel, &provider);
    return provider;
}

void jbox_set_touchedflag(t_jbox *b, long flag)
{
    // The mark belongs to the class of the held object, or to the box's own class when it holds
    // none. Setting or clearing it for one box therefore changes the answer for all boxes whose
    // object has that class.
    t_object *o = b ? jbox_get_object(b) : nullptr;
    if (!o)
        return;
    if (flag)
        class_touchedflag_set(object_class(o));
    else
        class_touchedflag_clear(object_class(o));
}

long jbox_get_touchedflag(t_jbox *b)
{
    t_object *o = b ? jbox_get_object(b) : nullptr;
    return o ? class_touchedflag_get(object_class(o)) : 0;
}

t_symbol *jbox_get_prototypename(t_jbox *b)
{
    // The field is read directly, without the attribute interface. A null field and a null box
    // both read as the empty symbol, so callers can compare symbols without a null test.
    return b && b->b_prototypename ? b->b_prototypename : gensym("");
}

void jbox_set_prototypename(t_jbox *b, t_symbol *name)
{
    // Null is stored as the empty symbol, which keeps one form for "no prototype". Writing the
    // field directly also means that no view is notified.
    if (b)
        b->b_prototypename = name ? name : gensym("");
}
