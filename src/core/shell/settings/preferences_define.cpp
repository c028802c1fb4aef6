// Defining preferences: the calls through which the shell, the view and
// window classes and plug-ins add a preference to the zun object or its
// class, with the attribute attributes the Preferences window and the
// preferences file read; on/off preferences tied to a one-byte flag of their
// component and told to its notifier. A definition made after the file was
// read takes over the kept preference of its name, and with it the file's
// value. Main thread.
#include "core/shell/settings/preferences.h"

#include <string>
#include <string_view>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/settings/preferences_internal.h"
#include "core/shell/zun/zun.h"

namespace {

// Bits of a definition's flags word.
constexpr long k_hidden = 1;    // not shown in the Preferences window
constexpr long k_unsaved = 2;   // never written to the file

t_symbol *sym_optionpointer()
{
    static t_symbol *s = gensym("optionpointer");
    return s;
}

t_symbol *sym_notifier()
{
    static t_symbol *s = gensym("notifier");
    return s;
}

// Where the attribute attributes go: an attribute of the zun object or of a
// class.
struct Owner {
    t_object *object;
    t_class *c;

    void add(const char *attr, const char *name, const char *type, const std::string &text) const
    {
        if (object)
            object_attr_addattr_parse(object, attr, name, gensym(type), 0, text.c_str());
        else
            class_attr_addattr_parse(c, attr, name, gensym(type), 0, text.c_str());
    }
    void add_pointer(const char *attr, const char *name, void *p) const
    {
        if (object)
            object_attr_addattr_pointer(object, attr, name, p);
        else
            class_attr_addattr_pointer(c, attr, name, p);
    }
};

// The texts every definition writes: the category, the label (quoted, as
// the text is parsed and must stay one symbol) and the style.
void describe(const Owner &o, const char *name, const char *label, const char *style, const char *category)
{
    if (category)
        o.add(name, "category", "symbol", category);
    if (label)
        o.add(name, "label", "symbol", mayquote(label));
    if (style)
        o.add(name, "style", "symbol", style);
}

// Whether the Preferences window shows it and the file keeps it.
void describe_flags(const Owner &o, const char *name, long flags)
{
    if (flags & k_hidden)
        o.add(name, "invisible", "long", "1");
    if (!(flags & k_unsaved))
        o.add(name, "save", "long", "1");
}

// The address an attribute attribute of type "pointer" holds, or null.
void *attr_pointer(t_object *attr, t_symbol *name)
{
    long ac = 0;
    t_atom *av = nullptr;
    void *p = nullptr;
    if (object_attr_getvalueof(attr, name, &ac, &av) == ERR_NONE && ac > 0 && av)
        p = atom_getobj(av);
    sysmem_freeptr(av);
    return p;
}

// An existing preference takes the new accessors: the value it holds (the
// file's, for a kept preference) goes through the new setter first.
void adopt(t_object *zun, t_object *attr, method get, method set)
{
    if (set) {
        long ac = 0;
        t_atom *av = nullptr;
        if (object_attr_getvalueof(zun, ((t_attr *)attr)->name, &ac, &av) == ERR_NONE && ac > 0 && av)
            ((t_attr_setter)set)(zun, (t_attr *)attr, ac, av);
        sysmem_freeptr(av);
        object_method(attr, gensym("setmethod"), gensym("set"), set);
    }
    if (get)
        object_method(attr, gensym("setmethod"), gensym("get"), get);
}

t_attr *option_attribute(const char *name, char *flag)
{
    method get = flag ? (method)preferences_attr_getoption : nullptr;
    method set = flag ? (method)preferences_attr_setoption : nullptr;
    return attribute_new(name, gensym("char"), 0, get, set);
}

void describe_option(const Owner &o, const char *name, const char *label, const char *category, char *flag,
                     t_preferences_notifier notify, long flags)
{
    describe(o, name, label, "onoff", category);
    if (flag)
        o.add_pointer(name, "optionpointer", flag);
    if (notify)
        o.add_pointer(name, "notifier", reinterpret_cast<void *>(notify));
    describe_flags(o, name, flags);
}

} // namespace

std::string mayquote(std::string_view text)
{
    bool quoted = text.size() >= 2 && text.front() == '"' && text.back() == '"';
    if (quoted || text.find(' ') == std::string_view::npos)
        return std::string(text);
    return "\"" + std::string(text) + "\"";
}

t_object *preferences_define(const char *name, const char *type, const char *label, const char *style,
                             const char *category, long attrflags, method get, method set, long flags)
{
    t_object *zun = zun_object();
    if (!zun || !name || !*name)
        return nullptr;
    t_object *attr = object_attr_get(zun, gensym(name));
    bool made = !attr;
    if (made) {
        attr = (t_object *)attribute_new(name, gensym(type ? type : "atom"), attrflags, get, set);
        if (!attr || object_addattr(zun, attr) != ERR_NONE)
            return nullptr;
    }
    describe({zun, nullptr}, name, label, style, category);
    describe_flags({zun, nullptr}, name, flags);
    if (!made)
        adopt(zun, attr, get, set);
    return attr;
}

t_object *preferences_defineoption(const char *name, const char *label, const char *category, char *flag,
                                   t_preferences_notifier notify, long flags)
{
    t_object *zun = zun_object();
    if (!zun || !name || !*name)
        return nullptr;
    t_attr *attr = option_attribute(name, flag);
    if (!attr || object_addattr(zun, (t_object *)attr) != ERR_NONE)
        return nullptr;
    describe_option({zun, nullptr}, name, label, category, flag, notify, flags);
    return (t_object *)attr;
}

// The attribute's own flags come from the argument the other definitions
// give them in: the flags word only says whether it is shown and saved (as
// attribute flags, its bits would make a hidden preference unreadable and
// an unsaved one unsettable).
t_object *preferences_class_define(t_class *c, const char *name, const char *type, const char *label,
                                   const char *style, const char *category, long attrflags, method get, method set,
                                   long flags)
{
    if (!c || !name || !*name)
        return nullptr;
    t_attr *attr = attribute_new(name, gensym(type ? type : "atom"), attrflags, get, set);
    if (!attr || class_addattr(c, (t_object *)attr) != ERR_NONE)
        return nullptr;
    describe({nullptr, c}, name, label, style, category);
    describe_flags({nullptr, c}, name, flags);
    return (t_object *)attr;
}

t_object *preferences_class_defineoption(t_class *c, const char *name, const char *label, const char *category,
                                         char *flag, t_preferences_notifier notify, long flags)
{
    if (!c || !name || !*name)
        return nullptr;
    t_attr *attr = option_attribute(name, flag);
    if (!attr || class_addattr(c, (t_object *)attr) != ERR_NONE)
        return nullptr;
    describe_option({nullptr, c}, name, label, category, flag, notify, flags);
    return (t_object *)attr;
}

t_err object_attr_addattr_pointer(t_object *x, const char *attrname, const char *name, void *p)
{
    t_atom a;
    atom_setobj(&a, p);
    object_attr_addattr_atoms(x, attrname, name, gensym("pointer"), 0, 1, &a);
    return ERR_NONE;
}

t_err class_attr_addattr_pointer(t_class *c, const char *attrname, const char *name, void *p)
{
    t_atom a;
    atom_setobj(&a, p);
    class_attr_addattr_atoms(c, attrname, name, gensym("pointer"), 0, 1, &a);
    return ERR_NONE;
}

t_err preferences_attr_getoption(t_object *, t_object *attr, long *ac, t_atom **av)
{
    auto *flag = (signed char *)attr_pointer(attr, sym_optionpointer());
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc))
        return ERR_OUT_OF_MEM;
    atom_setlong(*av, flag ? *flag : 0);
    return ERR_NONE;
}

t_err preferences_attr_setoption(t_object *, t_object *attr, long ac, t_atom *av)
{
    auto *flag = (signed char *)attr_pointer(attr, sym_optionpointer());
    if (!flag || ac < 1 || !av)
        return ERR_NONE;
    *flag = (signed char)atom_getlong(av);
    if (auto notify = reinterpret_cast<t_preferences_notifier>(attr_pointer(attr, sym_notifier())))
        notify(attr, *flag);
    return ERR_NONE;
}
