// The placeholder classes. "juibogus" stands in for a box whose class is
// missing and keeps every entry of its box dictionary as an attribute, so
// the patcher writes back what it read; "jbogus" sits in an object box whose
// text names a missing class. Both ignore every message and grow the ports
// that their cords need. Their drawing and help are in jbogus_paint.cpp.
#include "jpatcherlib/patcher/box/jbogus.h"

#include <cstring>

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/base/strings.h"
#include "jpatcherlib/patcher/box/jbox_io.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"

namespace {

// Set at the end of the registration in jbogus_initclass, where a non-null value also marks the
// work as done. The constructors allocate from these two pointers, so jbogus_initclass must run
// first.
t_class *s_juibogus_class = nullptr;
t_class *s_jbogus_class = nullptr;

void *ignore(t_object *)
{
    return nullptr;
}

void *juibogus_new(t_symbol *, long argc, t_atom *argv)
{
    // The box is built entirely from its dictionary, so creation fails without one, before
    // anything is allocated.
    t_dictionary *d = object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = (t_juibogus *)object_alloc(s_juibogus_class);
    if (!x)
        return nullptr;
    jbox_new(&x->u_box, BOXFLAG_DRAWFIRSTIN | BOXFLAG_NOFRAME | BOXFLAG_GROWBOTH | 0x8, argc, argv);
    // The box is its own held object, so code that asks a box for its object gets the placeholder
    // itself.
    x->u_box.b_heldobject = (t_object *)x;
    // The order matters: the missing attributes are added first, then the dictionary is applied to
    // the object, which also covers declared attributes such as "realclass" that the first call
    // passes over. jbox_ready comes last, once the box has its contents.
    object_addattrs_fromdictionary((t_object *)x, d);
    attr_dictionary_process(x, d);
    jbox_ready(&x->u_box);
    return x;
}

void juibogus_free(t_juibogus *x)
{
    jbox_free(&x->u_box);
}

// The console and help name the object by its missing class.
void juibogus_postname(t_juibogus *x, t_symbol **name)
{
    if (name)
        *name = x->u_realclass;
}

void juibogus_helpname(t_juibogus *x, char *text)
{
    // The caller's buffer must hold 256 characters. Without a class name the text becomes empty.
    if (text)
        strncpy_zero(text, x->u_realclass ? x->u_realclass->s_name : "", 256);
}

void *jbogus_new(void)
{
    return object_alloc(s_jbogus_class);
}

void add_ignored_messages(t_class *c)
{
    class_addmethod(c, (method)ignore, "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)ignore, "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, (method)ignore, "bang", 0);
    class_addmethod(c, (method)ignore, "list", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)ignore, "anything", ATOMTYPE_GIMME, 0);
}

} // namespace

void jbogus_initclass(void)
{
    // A repeated call returns here, so neither class is registered twice.
    if (s_juibogus_class)
        return;
    t_class *c = class_new("juibogus", (method)juibogus_new, (method)juibogus_free, sizeof(t_juibogus), nullptr,
                           ATOMTYPE_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    class_noinlet(&c);
    jbox_initclass(c, 0);
    add_ignored_messages(c);
    class_addmethod(c, (method)ignore, "mousedown", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)juibogus_paint, "paint", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)juibogus_postname, "postname", ATOMTYPE_CANT, 0);
    class_addmethod(c, (method)juibogus_helpname, "helpname", ATOMTYPE_CANT, 0);
    // Backed by the u_realclass field, which the postname and helpname methods read. Because the
    // class declares it, object_addattrs_fromdictionary finds it present and adds no second
    // attribute of that name.
    class_addattr(c, (t_object *)attr_offset_new("realclass", gensym("symbol"), 0, nullptr, nullptr,
                                                 (long)offsetof(t_juibogus, u_realclass)));
    class_register(gensym("box"), c);
    s_juibogus_class = c;

    // This class has no fields of its own and no free method: it lives inside an object box, so it
    // needs none of the box set-up or painting above.
    c = class_new("jbogus", (method)jbogus_new, nullptr, sizeof(t_object), nullptr, 0);
    class_noinlet(&c);
    add_ignored_messages(c);
    class_addmethod(c, (method)jbogus_helpname, "helpname", ATOMTYPE_CANT, 0);
    class_register(gensym("box"), c);
    s_jbogus_class = c;
}

// Grows the inlets until the index exists and returns that inlet. With one inlet and index 3,
// three are appended; an index already present adds nothing. The upper limit keeps a wild index in
// a document from growing the box without end. If an append fails the result is null, but inlets
// added before it remain.
void *jbogus_makeinlet(t_jbox *b, long index)
{
    t_object *o = b ? jbox_getobject(b) : nullptr;
    if (!o || index < 0 || index >= k_jbox_most_ports)
        return nullptr;
    while (jbox_numinlets(b) <= index) {
        if (!inlet_append(o, nullptr, nullptr, nullptr))
            return nullptr;
        // The loop tests the box's own count, while the append works on the object, so the box has
        // to be brought up to date on each pass.
        jbox_io(b);
    }
    return jbox_getinlet(b, index);
}

void *jbogus_makeoutlet(t_jbox *b, long index)
{
    t_object *o = b ? jbox_getobject(b) : nullptr;
    if (!o || index < 0 || index >= k_jbox_most_ports)
        return nullptr;
    while (jbox_numoutlets(b) <= index) {
        if (!outlet_append(o, nullptr, nullptr))
            return nullptr;
        jbox_io(b);
    }
    // Taken from the object's outlets, whereas jbogus_makeinlet asks the box.
    return outlet_nth(o, index);
}

void object_addattrs_fromdictionary(t_object *x, t_dictionary *d)
{
    long n = 0;
    t_symbol **keys = nullptr;
    if (!x || !d || dictionary_getkeys_ordered(d, &n, &keys) != ERR_NONE)
        return;
    for (long i = 0; i < n; i++) {
        t_symbol *key = keys[i];
        // An entry that already has an attribute is left alone, so the class's own definitions win
        // and a second call with the same dictionary adds nothing new.
        if (key == gensym("arguments") || key == gensym("#P") || object_attr_get(x, key))
            continue;
        t_attr *attr = attribute_new(key->s_name, nullptr, 0, nullptr, nullptr);
        // A key that cannot be added is passed over, and the remaining entries are still kept.
        if (!attr || object_addattr(x, (t_object *)attr) != ERR_NONE)
            continue;
        // The attribute must be on the object before this point, since the value and the two marks
        // below are all set by looking it up by name. "save" is what makes the entry go back into
        // the document.
        dictionary_getattribute(d, key, key, x);
        object_attr_addattr_parse(x, key->s_name, "save", gensym("char"), 0, "1");
        object_attr_addattr_parse(x, key->s_name, "bogus", gensym("char"), 0, "1");
    }
    // The key array belongs to this function and is released only after the loop has finished
    // reading from it.
    dictionary_freekeys(d, n, keys);
}
