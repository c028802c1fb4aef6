// Declaring attributes: classes add theirs during set-up, objects at run
// time, and any attribute can carry attributes of its own (label, style,
// default, disabled, frozen...) that the inspector and the saving code read.
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/class_attr_runtime.h"

#include <atomic>

#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/messages/atom_build_internal.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_internal.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom_build_runtime.h"

namespace {

// Attributes stored in any class so far.
std::atomic<long> s_attrchanges{0};

// Atoms handed out by a value source, freed when the value has been used.
struct SourceAtoms {
    // The pair starts as 0 and null, so a source is offered no array of the caller's and what it
    // hands back belongs to this struct.
    long ac = 0;
    t_atom *av = nullptr;
    SourceAtoms() = default;
    // Copying is barred because two holders of one pointer would each free it on leaving scope.
    SourceAtoms(const SourceAtoms &) = delete;
    SourceAtoms &operator=(const SourceAtoms &) = delete;
    // Runs at the end of the enclosing function, after the return expression is evaluated, so the
    // atoms outlast the attribute_new_atoms call that reads them.
    ~SourceAtoms() { sysmem_freeptr(av); }
    // A source that fails may still have set a count or pointer. Both are dropped here, so the
    // caller goes on with no atoms and the new attribute is still made, without a value from the
    // source.
    void clear_on_error(t_err err)
    {
        if (!err)
            return;
        sysmem_freeptr(av);
        // Without this null the destructor would free the same pointer a second time.
        av = nullptr;
        ac = 0;
    }
};

// Adds a new attribute with an owner-side adding call; frees it when the
// call refuses it, so that a refused attribute does not leak.
template <typename Add> t_err add_new(t_object *attr, Add add)
{
    // attr is made before this call, so a failed creation arrives as null and add is not run.
    if (!attr)
        return ERR_GENERIC;
    // Success hands attr over to whatever add stored it in, and the caller must not free it. On an
    // error nothing has taken it, so it is freed here and add's own code is passed on.
    t_err err = add(attr);
    if (err)
        object_free(attr);
    return err;
}

// Takes ownership of attr whatever the outcome, so callers can pass a newly made attribute inline
// and need no cleanup of their own.
t_err add_local(t_object *x, t_symbol *attrname, t_object *attr)
{
    return add_new(attr, [x, attrname](t_object *a) { return object_attr_addattr(x, attrname, a); });
}

t_err set_long_attr(t_object *owner, t_symbol *name, long value)
{
    t_atom a;
    atom_setlong(&a, (t_atom_long)value);
    return object_attr_setvalueof(owner, name, 1, &a);
}

// Sets the attribute's attribute to the long, or gives the object a local
// copy of the attribute that carries a new "char" attribute with it.
t_err set_state(t_object *x, t_symbol *attrname, const char *state, const char *notice, long way)
{
    t_object *attr = object_attr_get(x, attrname);
    if (!attr)
        return ERR_GENERIC;
    t_symbol *key = gensym(state);
    // The first call for a state usually finds no key: for way 1 it makes a "char" attribute
    // holding 1 and hangs it on the object's own copy. A later call with 0 finds the key and just
    // writes 0, with no new attribute and no new copy.
    if (object_attr_get(attr, key)) {
        set_long_attr(attr, key, way);
    } else {
        t_atom a;
        atom_setlong(&a, (t_atom_long)way);
        if (add_local(x, attrname, attribute_new_atoms(state, gensym("char"), 0, 1, &a)))
            return ERR_GENERIC;
        // Looked up again because add_local may have put a copy in the object's table. The earlier
        // pointer could still be the attribute that was copied, which lacks the new state and
        // would be the wrong one to notify with.
        attr = object_attr_get(x, attrname);
    }
    object_notify(x, gensym(notice), attr);
    return ERR_NONE;
}

// The atom a plain text reads as, whichever lexer reads it: a word that
// starts with a letter or '_' and holds nothing but those and digits is a
// symbol, up to nine digits are a long. False for any other text, which the
// lexer reads. Most texts that classes give their attributes' attributes
// ("1", "onoff", "Appearance") are one of these.
bool read_plain_word(const char *text, t_atom *a)
{
    constexpr size_t k_longest_word = 255;
    // Setting bit 0x20 folds upper case onto lower: 'A' is 0x41 and becomes 0x61, 'a'. '_' becomes
    // 0x7f under the same step, outside the range, so it has its own test.
    auto letter = [](unsigned char c) { return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_'; };
    auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
    size_t n = 0;
    if (letter((unsigned char)text[0])) {
        // The bound lets n reach 256, which marks a word as too long: 255 characters stop at n =
        // 255 on the terminator and pass, 256 give n = 256 and are refused. The scan never goes
        // beyond the terminator, since that is neither letter nor digit.
        while (n <= k_longest_word && (letter((unsigned char)text[n]) || digit((unsigned char)text[n])))
            n++;
        if (text[n] || n > k_longest_word)
            return false;
        atom_setsym(a, gensym(text));
        return true;
    }
    t_atom_long value = 0;
    // Nine digits give at most 999999999, which fits even in 32 bits, so the sum cannot overflow.
    // "42" goes 4, then 4 * 10 + 2 = 42; a tenth digit is left at text[9] and fails the test
    // below.
    for (; n < 9 && digit((unsigned char)text[n]); n++)
        value = value * 10 + (text[n] - '0');
    // n is 0 for an empty text or one such as "-1" that starts with another character. "1.5" stops
    // at n = 1 on the point. Both go to the lexer.
    if (n == 0 || text[n])
        return false;
    atom_setlong(a, value);
    return true;
}

} // namespace

long class_attr_changes(void)
{
    // Relaxed order makes the number itself whole but orders no other memory: seeing a new count
    // does not promise another thread that it also sees the new table entry.
    return s_attrchanges.load(std::memory_order_relaxed);
}

// On any error attr still belongs to the caller, who must free it, as add_new does. On success the
// class's table holds it.
t_err class_addattr(t_class *c, t_object *attr)
{
    if (!c || !attr)
        return ERR_INVALID_PTR;
    // The name is the table key, so an attribute with none, or an empty one, cannot be added.
    t_symbol *name = attr_getname(attr);
    if (!name)
        return ERR_INVALID_PTR;
    // The table is made with the class's first attribute; until then c_attributes is null.
    if (!c->c_attributes && !(c->c_attributes = hashtab_new(0)))
        return ERR_GENERIC;
    // The class's sticky attributes are applied before the store, so the attribute already carries
    // them when it enters the table.
    static t_symbol *const sticky = gensym("sticky_attr");
    object_attrhash_apply(attr, (t_hashtab *)class_extra_lookup(c, sticky));
    // Raised ahead of the store, so a store that fails counts too: a higher number says that the
    // table may have changed, not how many entries it has.
    s_attrchanges.fetch_add(1, std::memory_order_relaxed);
    return hashtab_store(c->c_attributes, name, attr);
}

// ---- free-standing attributes with a value ----

t_object *attribute_new_atoms(const char *name, t_symbol *type, long flags, long ac, t_atom *av)
{
    // Made without storage: the first value brings its own.
    t_attr *x = attribute_new_empty(name, type, flags);
    if (!x)
        return nullptr;
    // Declared outside the block below because av may point to it until the value is stored.
    t_atom empty;
    // A symbol attribute given no value starts with one empty symbol, so its first value still has
    // one atom. Other types are passed the empty value as it is.
    if (x->type == ps_symbol && (ac <= 0 || !av)) {
        atom_setsym(&empty, gensym(""));
        ac = 1;
        av = &empty;
    }
    // The first value is stored even for attributes that refuse later writes.
    attribute_method_set(nullptr, x, ac, av);
    return (t_object *)x;
}

t_object *attribute_new_parse(const char *name, t_symbol *type, long flags, const char *text)
{
    // Classes declare hundreds of these at start-up, nearly all a word or
    // two long: those are read once, into atoms here. A text that fills
    // the array may be longer and is read whole.
    t_atom few[8];
    // The plain word path needs a non-null text, as it reads text[0] at once; a null text is left
    // to atom_setparse.
    if (text && read_plain_word(text, few))
        return attribute_new_atoms(name, type, flags, 1, few);
    // On entry ac tells the parser how many atoms few can hold; on return it is the count read.
    long ac = (long)(sizeof few / sizeof few[0]);
    t_atom *av = few;
    atom_setparse(&ac, &av, text);
    // Fewer than eight atoms means that the text ended before the array did: seven are used from
    // here, while exactly eight cannot be told from a longer text cut short and are read again
    // below.
    if (ac < (long)(sizeof few / sizeof few[0]))
        return attribute_new_atoms(name, type, flags, ac, ac > 0 ? av : nullptr);
    // The second reading starts from a null array, so the atoms are not limited to eight and are
    // freed by src.
    SourceAtoms src;
    src.clear_on_error(atom_setparse(&src.ac, &src.av, text));
    return attribute_new_atoms(name, type, flags, src.ac, src.av);
}

t_object *attribute_new_binbuf(const char *name, t_symbol *type, long flags, void *buf)
{
    SourceAtoms src;
    src.clear_on_error(atom_setbinbuf(&src.ac, &src.av, buf));
    return attribute_new_atoms(name, type, flags, src.ac, src.av);
}

t_object *attribute_new_attrval(const char *name, t_symbol *type, long flags, t_symbol *attrname, t_object *obj)
{
    SourceAtoms src;
    // The value is read once, here: the new attribute begins with what obj's attribute holds now
    // and keeps no link to obj.
    src.clear_on_error(object_attr_getvalueof(obj, attrname, &src.ac, &src.av));
    return attribute_new_atoms(name, type, flags, src.ac, src.av);
}

t_object *attribute_new_objval(const char *name, t_symbol *type, long flags, t_object *obj)
{
    SourceAtoms src;
    // Takes the value of the object as a whole, where attribute_new_attrval takes that of one of
    // its attributes.
    src.clear_on_error(object_getvalueof(obj, &src.ac, &src.av));
    return attribute_new_atoms(name, type, flags, src.ac, src.av);
}

// A free-standing attribute whose value a format and its arguments give.
static t_object *attribute_new_va(const char *name, t_symbol *type, long flags, const char *fmt, va_list args)
{
    SourceAtoms src;
    src.clear_on_error(atom_setformat_va(&src.ac, &src.av, 0, fmt, args));
    return attribute_new_atoms(name, type, flags, src.ac, src.av);
}

t_object *attribute_new_format(const char *name, t_symbol *type, long flags, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    // The callee consumes args, so va_end is the one thing that may still be done with it here.
    t_object *attr = attribute_new_va(name, type, flags, fmt, args);
    va_end(args);
    return attr;
}

// ---- adding attributes made from a value ----

t_err class_addattr_atoms(t_class *c, const char *name, t_symbol *type, long flags, long ac, t_atom *av)
{
    return add_new(attribute_new_atoms(name, type, flags, ac, av),
                   [c](t_object *a) { return class_addattr(c, a); });
}

t_err class_addattr_parse(t_class *c, const char *name, t_symbol *type, long flags, const char *text)
{
    return add_new(attribute_new_parse(name, type, flags, text), [c](t_object *a) { return class_addattr(c, a); });
}

t_err object_addattr_atoms(t_object *x, const char *name, t_symbol *type, long flags, long ac, t_atom *av)
{
    return add_new(attribute_new_atoms(name, type, flags, ac, av),
                   [x](t_object *a) { return object_addattr(x, a); });
}

t_err object_addattr_parse(t_object *x, const char *name, t_symbol *type, long flags, const char *text)
{
    return add_new(attribute_new_parse(name, type, flags, text), [x](t_object *a) { return object_addattr(x, a); });
}

t_err class_attr_addattr_atoms(t_class *c, const char *attrname, const char *name, t_symbol *type, long flags,
                               long ac, t_atom *av)
{
    // A null name becomes the empty symbol, so the lookup gets a symbol in every case; if it finds
    // no attribute, add_new frees the new one.
    t_symbol *s = gensym(attrname ? attrname : "");
    return add_new(attribute_new_atoms(name, type, flags, ac, av),
                   [c, s](t_object *a) { return class_attr_addattr(c, s, a); });
}

t_err class_attr_addattr_parse(t_class *c, const char *attrname, const char *name, t_symbol *type, long flags,
                               const char *text)
{
    t_symbol *s = gensym(attrname ? attrname : "");
    return add_new(attribute_new_parse(name, type, flags, text),
                   [c, s](t_object *a) { return class_attr_addattr(c, s, a); });
}

t_err object_attr_addattr_atoms(t_object *x, const char *attrname, const char *name, t_symbol *type, long flags,
                                long ac, t_atom *av)
{
    t_symbol *s = gensym(attrname ? attrname : "");
    return add_new(attribute_new_atoms(name, type, flags, ac, av),
                   [x, s](t_object *a) { return object_attr_addattr(x, s, a); });
}

t_err object_attr_addattr_parse(t_object *x, const char *attrname, const char *name, t_symbol *type, long flags,
                                const char *text)
{
    t_symbol *s = gensym(attrname ? attrname : "");
    return add_new(attribute_new_parse(name, type, flags, text),
                   [x, s](t_object *a) { return object_attr_addattr(x, s, a); });
}

// Declares attr, the new attribute that the format and the arguments after
// it give. va_start needs the variadic function's own frame: hence a macro.
#define ATTRIBUTE_FROM_ARGUMENTS(attr, name, type, flags, fmt)         \
    t_object *attr;                                                    \
    {                                                                  \
        va_list args_;                                                 \
        va_start(args_, fmt);                                          \
        attr = attribute_new_va(name, type, flags, fmt, args_);        \
        va_end(args_);                                                 \
    }

t_err class_addattr_format(t_class *c, const char *name, t_symbol *type, long flags, const char *fmt, ...)
{
    // The macro hands fmt to va_start, so fmt has to stay the last named parameter of each
    // function that uses it.
    ATTRIBUTE_FROM_ARGUMENTS(attr, name, type, flags, fmt);
    return add_new(attr, [c](t_object *a) { return class_addattr(c, a); });
}

t_err object_addattr_format(t_object *x, const char *name, t_symbol *type, long flags, const char *fmt, ...)
{
    ATTRIBUTE_FROM_ARGUMENTS(attr, name, type, flags, fmt);
    return add_new(attr, [x](t_object *a) { return object_addattr(x, a); });
}

t_err class_attr_addattr_format(t_class *c, const char *attrname, const char *name, t_symbol *type, long flags,
                                const char *fmt, ...)
{
    ATTRIBUTE_FROM_ARGUMENTS(attr, name, type, flags, fmt);
    t_symbol *s = gensym(attrname ? attrname : "");
    return add_new(attr, [c, s](t_object *a) { return class_attr_addattr(c, s, a); });
}

t_err object_attr_addattr_format(t_object *x, const char *attrname, const char *name, t_symbol *type, long flags,
                                 const char *fmt, ...)
{
    ATTRIBUTE_FROM_ARGUMENTS(attr, name, type, flags, fmt);
    t_symbol *s = gensym(attrname ? attrname : "");
    return add_new(attr, [x, s](t_object *a) { return object_attr_addattr(x, s, a); });
}

#undef ATTRIBUTE_FROM_ARGUMENTS

// ---- attributes of attributes ----

t_err class_attr_addattr(t_class *c, t_symbol *attrname, t_object *attr)
{
    // Attaches to the class's own attribute, which its objects share, whereas object_attr_addattr
    // first gives the object a copy and leaves the class as it was.
    t_object *owner = class_attr_get(c, attrname);
    if (!owner)
        return ERR_GENERIC;
    return object_addattr(owner, attr);
}

t_err object_attr_addattr(t_object *x, t_symbol *attrname, t_object *attr)
{
    if (object_attr_enforcelocal(x, attrname))
        return ERR_GENERIC;
    t_object *local = nullptr;
    t_object *table = nullptr;
    // Looks in the object's own table and not through object_attr_get, so that attr can land only
    // on the local copy. Both lookups answer 0 when they find something.
    if (object_obex_lookup(x, gensym("attributes"), &table) || hashtab_lookup((t_hashtab *)table, attrname, &local))
        return ERR_GENERIC;
    return object_addattr(local, attr) ? ERR_GENERIC : ERR_NONE;
}

t_err object_attr_enforcelocal(t_object *x, t_symbol *attrname)
{
    if (!x || !attrname)
        return ERR_INVALID_PTR;
    t_object *table = nullptr;
    t_object *found = nullptr;
    // An object with a local attribute of this name is left alone, so repeated calls make one copy
    // at most. One with no table yet, or no such entry, goes on to the copying.
    if (!object_obex_lookup(x, gensym("attributes"), &table) && table &&
        !hashtab_lookup((t_hashtab *)table, attrname, &found))
        return ERR_NONE;
    t_object *attr = object_attr_get(x, attrname);
    auto *copy = attr ? (t_object *)object_clone(attr) : nullptr;
    if (!copy) {
        post("object_attr_enforcelocal: could not enforce %s in %s", attrname->s_name, object_classname(x)->s_name);
        return ERR_GENERIC;
    }
    // From here the object's table answers for the name, and changes to the copy do not touch the
    // attribute it was cloned from.
    t_err err = object_addattr(x, copy);
    if (err)
        object_free(copy);
    return err;
}

t_object *object_attr_attr_get(t_object *x, t_symbol *attrname, t_symbol *name)
{
    t_object *attr = object_attr_get(x, attrname);
    return attr ? object_attr_get(attr, name) : nullptr;
}

long object_attr_hasdefault(t_object *x, t_symbol *attrname)
{
    static t_symbol *const defaultname = gensym("defaultname");
    // Only the presence of "defaultname" counts, not its value; a null object or name gives 0.
    return x && attrname && object_attr_attr_get(x, attrname, defaultname) ? 1 : 0;
}

t_err object_attr_attr_setvalueof(t_object *x, t_symbol *attrname, t_symbol *name, long ac, t_atom *av)
{
    t_object *attr = object_attr_get(x, attrname);
    return attr ? object_attr_setvalueof(attr, name, ac, av) : ERR_GENERIC;
}

t_err object_attr_attr_getvalueof(t_object *x, t_symbol *attrname, t_symbol *name, long *ac, t_atom **av)
{
    t_object *attr = object_attr_get(x, attrname);
    return attr ? object_attr_getvalueof(attr, name, ac, av) : ERR_GENERIC;
}

t_atom_long object_attr_attr_getlong(t_object *x, t_symbol *attrname, t_symbol *name)
{
    t_atom a;
    long ac = 1;
    t_atom *av = &a;
    // A missing attribute, a failed read and an empty value all give 0, the same answer as a
    // stored 0.
    if (object_attr_attr_getvalueof(x, attrname, name, &ac, &av) || ac < 1)
        return 0;
    return atom_getlong(&a);
}

t_object *class_attr_attr_get(t_class *c, t_symbol *attrname, t_symbol *name)
{
    t_object *attr = class_attr_get(c, attrname);
    return attr ? object_attr_get(attr, name) : nullptr;
}

t_err class_attr_attr_setvalueof(t_class *c, t_symbol *attrname, t_symbol *name, long ac, t_atom *av)
{
    t_object *attr = class_attr_get(c, attrname);
    return attr ? object_attr_setvalueof(attr, name, ac, av) : ERR_GENERIC;
}

t_err class_attr_attr_getvalueof(t_class *c, t_symbol *attrname, t_symbol *name, long *ac, t_atom **av)
{
    t_object *attr = class_attr_get(c, attrname);
    return attr ? object_attr_getvalueof(attr, name, ac, av) : ERR_GENERIC;
}

// ---- per-object states ----

t_err object_attr_setdisabled(t_object *x, t_symbol *attrname, long way)
{
    return set_state(x, attrname, "disabled", "attr_setdisabled", way);
}

t_err object_attr_setinvisible(t_object *x, t_symbol *attrname, long way)
{
    return set_state(x, attrname, "invisible", "attr_setinvisible", way);
}

t_err object_attr_freeze(t_object *x, t_symbol *attrname, long way)
{
    t_object *attr = object_attr_get(x, attrname);
    if (!attr)
        return ERR_GENERIC;
    SourceAtoms now;
    // Read before any state changes, so this is the value the object had when the freeze was asked
    // for.
    now.clear_on_error(object_attr_getvalueof(x, attrname, &now.ac, &now.av));
    t_symbol *frozen = gensym("frozen");
    t_symbol *freezevalue = gensym("freezevalue");
    if (object_attr_get(attr, frozen)) {
        // Freezing again replaces the kept value with the present one. Releasing only clears the
        // flag: the old freezevalue stays, but object_attr_getvalueof_frozen ignores it while the
        // flag is 0.
        set_long_attr(attr, frozen, way);
        if (way)
            object_attr_setvalueof(attr, freezevalue, now.ac, now.av);
    } else {
        // An attribute that was never frozen has nothing to release, so this is an error and no
        // local copy is made.
        if (!way)
            return ERR_GENERIC;
        t_atom a;
        atom_setlong(&a, (t_atom_long)way);
        // The value goes in before the flag, and a failure stops the chain, so the flag is never
        // added without a value to go with it.
        if (add_local(x, attrname, attribute_new_atoms("freezevalue", gensym("atom"), 0, now.ac, now.av)) ||
            add_local(x, attrname, attribute_new_atoms("frozen", gensym("char"), 0, 1, &a)))
            return ERR_GENERIC;
        attr = object_attr_get(x, attrname);
    }
    object_notify(x, gensym("attr_freeze"), attr);
    return ERR_NONE;
}

t_err object_attr_getvalueof_frozen(t_object *x, t_symbol *attrname, long onlyfrozen, long *ac, t_atom **av)
{
    t_object *attr = object_attr_get(x, attrname);
    if (!attr)
        return ERR_GENERIC;
    SourceAtoms state;
    // An attribute without "frozen" fails this read and leaves the count at 0, which the next test
    // takes as not frozen.
    state.clear_on_error(object_attr_getvalueof(attr, gensym("frozen"), &state.ac, &state.av));
    if (state.ac > 0 && atom_getlong(state.av))
        return object_attr_getvalueof(attr, gensym("freezevalue"), ac, av);
    // With 0.2 frozen and 0.7 live, a frozen attribute answers 0.2 either way. Once released it
    // answers 0.7 when onlyfrozen is 0, and an error when it is set.
    if (onlyfrozen)
        return ERR_GENERIC;
    return object_attr_getvalueof(x, attrname, ac, av);
}

t_err object_attr_copyfrozenvalue(t_object *x, t_symbol *attrname)
{
    SourceAtoms value;
    // The 1 asks for a frozen value only, so an attribute that is not frozen returns the error and
    // is not rewritten with its own live value.
    if (t_err err = object_attr_getvalueof_frozen(x, attrname, 1, &value.ac, &value.av))
        return err;
    object_attr_setvalueof(x, attrname, value.ac, value.av);
    return ERR_NONE;
}

