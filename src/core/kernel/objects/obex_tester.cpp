// The "obex_tester" class: a method for each argument type code and
// attributes of each kind, grouped in two categories through the class's
// sticky attribute settings. Made at start-up with the other kernel classes.
#include "core/kernel/objects/obex_tester.h"

#include <cstddef>
#include <cstdio>

#include "core/kernel/messages/atom.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Exercises typed messages and attributes with a class whose handlers report that they ran, most
// of them with what they were given. obex_tester_init builds the class step by step and publishes
// it in s_tester_class at the end; tester_new allocates from that pointer. Attributes reach the
// fields below by offset, so a change of field type or array length must be matched in
// add_attributes. The object header stays first, since instances are handled as plain objects.
struct t_obex_tester {
    t_object ob;
    void *obex;
    char attrchar;
    t_atom_long attrint;
    float attrfloat;
    t_symbol *attrsym;
    long attrintarray_count;
    t_atom_long attrintarray[8];
    long attratomarray_count;
    t_atom attratomarray[8];
};

// Null until obex_tester_init has finished; it also keeps a second call from building the class
// again.
t_class *s_tester_class = nullptr;

// The first methods also write their line to standard output.
void both(const char *text)
{
    // The text goes through "%s" because it can hold a symbol's name: a percent sign in that name
    // must not be read as a format.
    post("%s", text);
    cpost("%s\n", text);
}

void *tester_new(t_symbol *, long ac, t_atom *av)
{
    auto *d = (struct dictionary *)object_dictionaryarg(ac, av);
    // Without a dictionary among the arguments creation fails before anything is allocated; with
    // one, its entries set the attributes of the new object.
    if (!d)
        return nullptr;
    auto *x = (t_obex_tester *)object_alloc(s_tester_class);
    if (x)
        attr_dictionary_process(x, d);
    return x;
}

void tester_bang(t_obex_tester *)
{
    both("obex tester bang");
}

void tester_cant(t_obex_tester *)
{
    both("obex tester CANT");
}

void tester_int(t_obex_tester *, t_atom_long n)
{
    char text[64];
    // The value is narrowed to int for printing, so 4294967301 (2^32 + 5) shows as 5. The longest
    // line, with -2147483648, takes 27 characters and fits the buffer.
    snprintf(text, sizeof(text), "obex tester int %d", (int)n);
    both(text);
}

void tester_float(t_obex_tester *, double f)
{
    char text[64];
    snprintf_zero(text, sizeof(text), "obex tester float %f", f);
    both(text);
}

void tester_symbol(t_obex_tester *, t_symbol *s)
{
    char text[256];
    // A long name is cut, not overrun: the fixed text takes 19 of the 255 usable characters, which
    // leaves 236 for the name.
    snprintf(text, sizeof(text), "obex tester symbol %s", s->s_name);
    both(text);
}

void tester_anything(t_obex_tester *, t_symbol *s, long, t_atom *)
{
    post("obex tester anything: %s", s->s_name);
}

void tester_gimme(t_obex_tester *, t_symbol *, long ac, t_atom *)
{
    post("obex tester gimme: ac %d", (int)ac);
}

t_err tester_gimmeback(t_obex_tester *, t_symbol *, long ac, t_atom *av, t_atom *rv)
{
    t_atom_long v = ac > 0 ? atom_getlong(av) : 0;
    post("obex tester gimmeback av = %d", (int)v);
    // The square is taken in 32-bit unsigned arithmetic, which wraps instead of overflowing: -3
    // gives 9, and 70000 gives 4900000000 - 4294967296 = 605032704. With no argument the answer is
    // -1.
    atom_setlong(rv, ac > 0 ? (t_atom_long)((uint32_t)v * (uint32_t)v) : -1);
    return ERR_NONE;
}

// Gives the method object of a message an instance attribute of type long.
void mark_method(t_class *c, const char *message, const char *attrname)
{
    // The method objects are found in the class's "methods" table by message name, so the message
    // must have been added before this runs. When the table or the message is absent, nothing is
    // marked and nothing is reported.
    auto *methods = (t_hashtab *)class_extra_lookup(c, gensym("methods"));
    t_object *mo = nullptr;
    if (methods && hashtab_lookup(methods, gensym(message), &mo) == 0 && mo)
        object_addattr_parse(mo, attrname, gensym("long"), 0, "1");
}

void add_attributes(t_class *c)
{
    t_symbol *category = gensym("category");
    // A sticky setting applies to the attributes added while it is in force, so position decides
    // the group: the next three land in "group1".
    class_sticky(c, gensym("sticky_attr"), category,
                 attribute_new_parse("category", gensym("symbol"), 0, "group1"));
    class_addattr(c, (t_object *)attr_offset_new("attrchar", gensym("char"), 0, nullptr, nullptr,
                                                 offsetof(t_obex_tester, attrchar)));
    class_addattr(c, (t_object *)attr_offset_new("attrint", gensym("long"), 0, nullptr, nullptr,
                                                 offsetof(t_obex_tester, attrint)));
    class_addattr(c, (t_object *)attr_offset_new("attrfloat", gensym("float32"), 0, nullptr, nullptr,
                                                 offsetof(t_obex_tester, attrfloat)));
    // The null key drops everything kept under "sticky_attr", so "group1" does not carry over to
    // the attributes below.
    class_sticky_clear(c, gensym("sticky_attr"), nullptr);
    class_sticky(c, gensym("sticky_attr"), category,
                 attribute_new_parse("category", gensym("symbol"), 0, "group2"));
    class_addattr(c, (t_object *)attr_offset_new("attrsym", gensym("symbol"), 0, nullptr, nullptr,
                                                 offsetof(t_obex_tester, attrsym)));
    // The 8 is the capacity and must equal the length of the array field; the number of values in
    // use is kept apart, in the count field whose offset comes first.
    class_addattr(c, (t_object *)attr_offset_array_new("attrintarray", gensym("long"), 8, 0, nullptr, nullptr,
                                                       offsetof(t_obex_tester, attrintarray_count),
                                                       offsetof(t_obex_tester, attrintarray)));
    class_addattr(c, (t_object *)attr_offset_array_new("attratomarray", gensym("atom"), 8, 0, nullptr, nullptr,
                                                       offsetof(t_obex_tester, attratomarray_count),
                                                       offsetof(t_obex_tester, attratomarray)));
    // Leaves no sticky category behind for attributes added to the class later.
    class_sticky_clear(c, gensym("sticky_attr"), nullptr);
}

} // namespace

void obex_tester_init(void)
{
    if (s_tester_class)
        return;
    t_class *c = class_new("obex_tester", (method)tester_new, nullptr, sizeof(t_obex_tester), nullptr,
                           ATOMTYPE_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    // Gives the extension a fixed slot in the struct. The offset has to be nonzero, since 0 means
    // that the class has none; placing the field after the header ensures that.
    class_obexoffset_set(c, offsetof(t_obex_tester, obex));
    class_addmethod(c, (method)tester_bang, "bang", 0);
    class_addmethod(c, (method)tester_int, "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)tester_float, "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, (method)tester_symbol, "symbol", ATOMTYPE_SYMBOL, 0);
    class_addmethod(c, (method)tester_anything, "anything", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)tester_gimme, "gimme", ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)tester_gimmeback, "gimmeback", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, (method)tester_cant, "cant", ATOMTYPE_CANT, 0);
    // Shares its handler with "anything": the handler prints the selector it receives, so the
    // output still tells the two apart.
    class_addmethod(c, (method)tester_anything, "myhiddenmess", ATOMTYPE_GIMME, 0);
    // The marks come after the class_addmethod calls because mark_method can only find messages
    // already added.
    mark_method(c, "myhiddenmess", "undocumented");
    mark_method(c, "myhiddenmess", "obsolete");
    mark_method(c, "cant", "documentable");
    add_attributes(c);
    class_register(gensym("nobox"), c);
    s_tester_class = c;
}
