// Typed calls from plain values. Each call turns its source into a count and
// atoms with the atom builders, makes one call and frees what it made; the
// command tables and patcher-argument substitution live here too, for the
// menus and the abstractions that use them.
#include "core/kernel/objects/object_call.h"

#include <cstdarg>

#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/messages/atom_build_internal.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom_build_runtime.h"

namespace {

// Arrays up to this many elements are converted on the stack.
constexpr long k_stack_atoms = 2048;

// Atoms converted from a plain array: on the stack when they fit, else in a
// block freed when this goes out of scope.
class ArrayAtoms {
public:
    // An empty or null array is not a failure: the count stays 0, the atoms stay null, and the
    // caller's message still goes out with no arguments. Only a block that could not be had sets
    // the failed flag, so the two cases stay apart.
    template <typename T> ArrayAtoms(long n, const T *vals, t_err (*convert)(long, t_atom *, long, const T *))
    {
        if (n <= 0 || !vals)
            return;
        // With n at 2048 the atoms use m_stack; at 2049 they need an allocated block. m_atoms
        // points at whichever was chosen, so later code need not know which it is.
        m_atoms = atom_dynamic_start(m_stack, k_stack_atoms, n);
        if (!m_atoms) {
            m_failed = true;
            return;
        }
        convert(n, m_atoms, n, vals);
        m_count = n;
    }
    ~ArrayAtoms()
    {
        // m_atoms is null after empty input or a failed allocation, and there is then nothing to
        // release. Otherwise atom_dynamic_end gets m_stack as well, because comparing the two
        // pointers tells whether there is a block to free.
        if (m_atoms)
            atom_dynamic_end(m_stack, m_atoms);
    }
    // m_atoms may point into this very object's m_stack. A copy would point into the other
    // object's stack array, or free the same block a second time.
    ArrayAtoms(const ArrayAtoms &) = delete;
    ArrayAtoms &operator=(const ArrayAtoms &) = delete;

    bool failed() const { return m_failed; }
    long count() const { return m_count; }
    t_atom *atoms() const { return m_atoms; }

private:
    // The whole array sits inside the object, so each ArrayAtoms takes room for 2048 atoms on the
    // stack even when it converts one element. Keep this in mind before nesting such calls or
    // raising the limit.
    t_atom m_stack[k_stack_atoms];
    t_atom *m_atoms = nullptr;
    long m_count = 0;
    bool m_failed = false;
};

// Atoms a builder allocated, freed when this goes out of scope.
struct OwnedAtoms {
    // Zero and null are the request itself: by the builders' convention they ask for a new block.
    // They also keep the destructor harmless when a builder fails before it writes anything.
    long ac = 0;
    t_atom *av = nullptr;

    // Declaring the deleted copy constructor takes away the implicit default one, so it has to be
    // asked for here.
    OwnedAtoms() = default;
    // Two owners of one block would free it twice.
    OwnedAtoms(const OwnedAtoms &) = delete;
    OwnedAtoms &operator=(const OwnedAtoms &) = delete;
    ~OwnedAtoms()
    {
        if (av)
            sysmem_freeptr(av);
    }
    // A failed builder may leave a count without atoms.
    bool usable(t_err err) const { return err == ERR_NONE && (ac == 0 || av); }
};

// The caller passes a temporary ArrayAtoms, which lives until the end of its return statement. The
// atoms are therefore valid during the whole method call and gone right after it; a method that
// wants to keep them must copy them.
t_err send(void *x, t_symbol *s, const ArrayAtoms &a, t_atom *rv)
{
    // Without this test a conversion that ran out of memory would look like an empty array, and
    // the method would be called with no arguments.
    if (a.failed())
        return ERR_OUT_OF_MEM;
    return object_method_typed(x, s, a.count(), a.atoms(), rv);
}

t_err call(method fn, void *x, t_symbol *s, const ArrayAtoms &a, t_atom *rv)
{
    // A null function is reported before a failed conversion, although the array has already been
    // converted when this runs.
    if (!fn)
        return ERR_INVALID_PTR;
    if (a.failed())
        return ERR_OUT_OF_MEM;
    return call_method_typed(fn, x, s, a.count(), a.atoms(), rv);
}

t_err one_long(t_atom *a, t_atom_long v) { return atom_setlong(a, v); }

// Value sources: each fills a count and atoms by the caller-array
// convention (here always an allocated block).
auto parse_source(const char *text)
{
    // The closure keeps just the pointer, not the text. That is enough because use_built and
    // new_built run the source before they return.
    return [text](long *ac, t_atom **av) { return atom_setparse(ac, av, text); };
}

auto binbuf_source(void *buf)
{
    return [buf](long *ac, t_atom **av) { return atom_setbinbuf(ac, av, buf); };
}

auto attrval_source(t_symbol *attrname, t_object *obj)
{
    return [attrname, obj](long *ac, t_atom **av) { return atom_setattrval(ac, av, attrname, obj); };
}

auto objval_source(t_object *obj)
{
    return [obj](long *ac, t_atom **av) { return atom_setobjval(ac, av, obj); };
}

// The va_list must outlive the call that builds the atoms.
auto format_source(const char *fmt, va_list &args)
{
    // args refers to the va_list of the variadic function itself, so the closure stays valid after
    // format_source returns. The list is used up by one reading: a source made here can be run
    // only once.
    return [fmt, &args](long *ac, t_atom **av) {
        return atom_setformat_va(ac, av, ATOM_FORMAT_FORWARD_WORDS, fmt, args);
    };
}

// Destinations of the built atoms.
auto send_to(void *x, t_symbol *s, t_atom *rv)
{
    // Everything is captured by value, including the pointer rv, so the method's result still
    // lands in the caller's atom.
    return [=](long ac, t_atom *av) { return object_method_typed(x, s, ac, av, rv); };
}

auto call_to(method fn, void *x, t_symbol *s, t_atom *rv)
{
    return [=](long ac, t_atom *av) { return call_method_typed(fn, x, s, ac, av, rv); };
}

auto set_attr(t_object *x, t_symbol *attrname)
{
    return [=](long ac, t_atom *av) { return object_attr_setvalueof(x, attrname, ac, av); };
}

// Builds the atoms, hands them on and frees them; a source that cannot be
// read is answered with its error and nothing is called.
template <typename Build, typename Use> t_err use_built(Build build, Use use)
{
    // The atoms belong to this scope, which ends after the destination has returned, on success
    // and on error alike.
    OwnedAtoms a;
    t_err err = build(&a.ac, &a.av);
    // A builder may report no error and still leave a count without atoms, such as ac 3 with av
    // null; that becomes ERR_GENERIC. With ac 0 and av null the value is simply empty, and the
    // destination is called with no atoms.
    if (!a.usable(err))
        return err ? err : ERR_GENERIC;
    return use(a.ac, a.av);
}

// The creating twin of use_built: a source that cannot be read and a constructor that gives
// nothing both end as null, so the caller cannot tell them apart. The atoms are freed once the
// constructor has returned.
template <typename Build> void *new_built(t_symbol *name_space, t_symbol *classname, Build build)
{
    OwnedAtoms a;
    if (!a.usable(build(&a.ac, &a.av)))
        return nullptr;
    return object_new_typed(name_space, classname, a.ac, a.av);
}

// Methods are stored untyped; this is the one place they get their shape back.
template <typename Fn> Fn as_fn(method fn)
{
    // The step through void (*)(void), the generic function type, keeps compilers from warning
    // about mismatched function types. It also silences them when Fn is wrong, so Fn must be the
    // function's real type: calling through another one is undefined.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)(void)>(fn));
}

} // namespace

// ---- Typed messages

t_err object_method_char(void *x, t_symbol *s, unsigned char v, t_atom *rv)
{
    // The value is widened without a sign, so 200 arrives as 200 and not as -56.
    return object_method_long(x, s, v, rv);
}

// The single atom is a local, so the method may read it only during the call.
t_err object_method_long(void *x, t_symbol *s, t_atom_long v, t_atom *rv)
{
    t_atom a;
    one_long(&a, v);
    return object_method_typed(x, s, 1, &a, rv);
}

t_err object_method_float(void *x, t_symbol *s, float v, t_atom *rv)
{
    // Widening a float to double is exact and adds no digits of precision: 0.1f goes on as about
    // 0.100000001, not as 0.1.
    return object_method_double(x, s, v, rv);
}

t_err object_method_double(void *x, t_symbol *s, double v, t_atom *rv)
{
    t_atom a;
    atom_setfloat(&a, v);
    return object_method_typed(x, s, 1, &a, rv);
}

t_err object_method_sym(void *x, t_symbol *s, t_symbol *v, t_atom *rv)
{
    t_atom a;
    atom_setsym(&a, v);
    return object_method_typed(x, s, 1, &a, rv);
}

// The atom carries the bare pointer; this call neither takes a reference to v nor frees it.
t_err object_method_obj(void *x, t_symbol *s, t_object *v, t_atom *rv)
{
    t_atom a;
    atom_setobj(&a, v);
    return object_method_typed(x, s, 1, &a, rv);
}

t_err object_method_char_array(void *x, t_symbol *s, long ac, const unsigned char *av, t_atom *rv)
{
    return send(x, s, ArrayAtoms(ac, av, atom_setchar_array), rv);
}

t_err object_method_long_array(void *x, t_symbol *s, long ac, const t_atom_long *av, t_atom *rv)
{
    return send(x, s, ArrayAtoms(ac, av, atom_setlong_array), rv);
}

t_err object_method_float_array(void *x, t_symbol *s, long ac, const float *av, t_atom *rv)
{
    return send(x, s, ArrayAtoms(ac, av, atom_setfloat_array), rv);
}

t_err object_method_double_array(void *x, t_symbol *s, long ac, const double *av, t_atom *rv)
{
    return send(x, s, ArrayAtoms(ac, av, atom_setdouble_array), rv);
}

t_err object_method_sym_array(void *x, t_symbol *s, long ac, t_symbol *const *av, t_atom *rv)
{
    return send(x, s, ArrayAtoms(ac, av, atom_setsym_array), rv);
}

t_err object_method_obj_array(void *x, t_symbol *s, long ac, t_object *const *av, t_atom *rv)
{
    return send(x, s, ArrayAtoms(ac, av, atom_setobj_array), rv);
}

// Text that cannot be parsed returns the error, and x gets no message at all.
t_err object_method_parse(void *x, t_symbol *s, const char *parsestr, t_atom *rv)
{
    return use_built(parse_source(parsestr), send_to(x, s, rv));
}

t_err object_method_binbuf(void *x, t_symbol *s, void *buf, t_atom *rv)
{
    return use_built(binbuf_source(buf), send_to(x, s, rv));
}

// The attribute is read from obj, while the message goes to x.
t_err object_method_attrval(void *x, t_symbol *s, t_symbol *attrname, t_object *obj, t_atom *rv)
{
    return use_built(attrval_source(attrname, obj), send_to(x, s, rv));
}

t_err object_method_objval(void *x, t_symbol *s, t_object *obj, t_atom *rv)
{
    return use_built(objval_source(obj), send_to(x, s, rv));
}

t_err object_method_format(void *x, t_symbol *s, t_atom *rv, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    // The result is held in a variable because va_end must run before the return, and only after
    // the list has been read.
    t_err err = use_built(format_source(fmt, args), send_to(x, s, rv));
    va_end(args);
    return err;
}

// ---- Direct calls

t_err call_method_typed(method fn, void *x, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    // Only the function pointer is checked. No method is looked up and no argument types are
    // compared, so fn must really take the five arguments of a typed method; x and rv are passed
    // on unchanged.
    if (!fn)
        return ERR_INVALID_PTR;
    return as_fn<t_typed_method>(fn)(x, s, ac, av, rv);
}

t_err call_method_char(method fn, void *x, t_symbol *s, unsigned char v, t_atom *rv)
{
    return call_method_long(fn, x, s, v, rv);
}

t_err call_method_long(method fn, void *x, t_symbol *s, t_atom_long v, t_atom *rv)
{
    t_atom a;
    one_long(&a, v);
    return call_method_typed(fn, x, s, 1, &a, rv);
}

t_err call_method_float(method fn, void *x, t_symbol *s, float v, t_atom *rv)
{
    return call_method_double(fn, x, s, v, rv);
}

t_err call_method_double(method fn, void *x, t_symbol *s, double v, t_atom *rv)
{
    t_atom a;
    atom_setfloat(&a, v);
    return call_method_typed(fn, x, s, 1, &a, rv);
}

t_err call_method_sym(method fn, void *x, t_symbol *s, t_symbol *v, t_atom *rv)
{
    t_atom a;
    atom_setsym(&a, v);
    return call_method_typed(fn, x, s, 1, &a, rv);
}

t_err call_method_obj(method fn, void *x, t_symbol *s, t_object *v, t_atom *rv)
{
    t_atom a;
    atom_setobj(&a, v);
    return call_method_typed(fn, x, s, 1, &a, rv);
}

// Here the conversion comes first and call() tests fn afterwards. The variants that use a builder
// test fn before they build anything.
t_err call_method_char_array(method fn, void *x, t_symbol *s, long ac, const unsigned char *av, t_atom *rv)
{
    return call(fn, x, s, ArrayAtoms(ac, av, atom_setchar_array), rv);
}

t_err call_method_long_array(method fn, void *x, t_symbol *s, long ac, const t_atom_long *av, t_atom *rv)
{
    return call(fn, x, s, ArrayAtoms(ac, av, atom_setlong_array), rv);
}

t_err call_method_float_array(method fn, void *x, t_symbol *s, long ac, const float *av, t_atom *rv)
{
    return call(fn, x, s, ArrayAtoms(ac, av, atom_setfloat_array), rv);
}

t_err call_method_double_array(method fn, void *x, t_symbol *s, long ac, const double *av, t_atom *rv)
{
    return call(fn, x, s, ArrayAtoms(ac, av, atom_setdouble_array), rv);
}

t_err call_method_sym_array(method fn, void *x, t_symbol *s, long ac, t_symbol *const *av, t_atom *rv)
{
    return call(fn, x, s, ArrayAtoms(ac, av, atom_setsym_array), rv);
}

t_err call_method_obj_array(method fn, void *x, t_symbol *s, long ac, t_object *const *av, t_atom *rv)
{
    return call(fn, x, s, ArrayAtoms(ac, av, atom_setobj_array), rv);
}

t_err call_method_parse(method fn, void *x, t_symbol *s, const char *parsestr, t_atom *rv)
{
    // Testing fn first means that a null function costs no parsing and no allocation.
    return fn ? use_built(parse_source(parsestr), call_to(fn, x, s, rv)) : ERR_INVALID_PTR;
}

t_err call_method_binbuf(method fn, void *x, t_symbol *s, void *buf, t_atom *rv)
{
    return fn ? use_built(binbuf_source(buf), call_to(fn, x, s, rv)) : ERR_INVALID_PTR;
}

t_err call_method_attrval(method fn, void *x, t_symbol *s, t_symbol *attrname, t_object *obj, t_atom *rv)
{
    return fn ? use_built(attrval_source(attrname, obj), call_to(fn, x, s, rv)) : ERR_INVALID_PTR;
}

t_err call_method_objval(method fn, void *x, t_symbol *s, t_object *obj, t_atom *rv)
{
    return fn ? use_built(objval_source(obj), call_to(fn, x, s, rv)) : ERR_INVALID_PTR;
}

t_err call_method_format(method fn, void *x, t_symbol *s, t_atom *rv, const char *fmt, ...)
{
    // This return comes before va_start, so it owes no va_end.
    if (!fn)
        return ERR_INVALID_PTR;
    va_list args;
    va_start(args, fmt);
    t_err err = use_built(format_source(fmt, args), call_to(fn, x, s, rv));
    va_end(args);
    return err;
}

// ---- Creation from a value source

void *object_new_parse(t_symbol *name_space, t_symbol *classname, const char *parsestr)
{
    return new_built(name_space, classname, parse_source(parsestr));
}

void *object_new_binbuf(t_symbol *name_space, t_symbol *classname, void *buf)
{
    return new_built(name_space, classname, binbuf_source(buf));
}

void *object_new_attrval(t_symbol *name_space, t_symbol *classname, t_symbol *attrname, t_object *obj)
{
    return new_built(name_space, classname, attrval_source(attrname, obj));
}

void *object_new_objval(t_symbol *name_space, t_symbol *classname, t_object *obj)
{
    return new_built(name_space, classname, objval_source(obj));
}

void *object_new_format(t_symbol *name_space, t_symbol *classname, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    void *made = new_built(name_space, classname, format_source(fmt, args));
    va_end(args);
    return made;
}

// ---- Setting an attribute from a value source. A source that cannot be
// read leaves the attribute as it was rather than emptying it.

t_err object_attr_setparse(t_object *x, t_symbol *attrname, const char *parsestr)
{
    return use_built(parse_source(parsestr), set_attr(x, attrname));
}

t_err object_attr_setbinbuf(t_object *x, t_symbol *attrname, void *buf)
{
    return use_built(binbuf_source(buf), set_attr(x, attrname));
}

t_err object_attr_setattrval(t_object *x, t_symbol *attrname, t_symbol *srcattr, t_object *src)
{
    // The value is copied out of src into separate atoms before x is touched, so x and src may be
    // the same object.
    return use_built(attrval_source(srcattr, src), set_attr(x, attrname));
}

t_err object_attr_setobjval(t_object *x, t_symbol *attrname, t_object *src)
{
    return use_built(objval_source(src), set_attr(x, attrname));
}

t_err object_attr_setformat(t_object *x, t_symbol *attrname, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    t_err err = use_built(format_source(fmt, args), set_attr(x, attrname));
    va_end(args);
    return err;
}

// ---- Commands

namespace {

// The class's table of that kind, made read-only on first use.
t_hashtab *command_table(t_class *c, t_symbol *kind, bool make)
{
    // Queries pass make as false and so never add a table to a class; a class without commands
    // just answers null.
    auto *table = (t_hashtab *)class_extra_lookup(c, kind);
    if (table || !make)
        return table;
    table = hashtab_new(0);
    if (!table)
        return nullptr;
    hashtab_readonly(table, 1);
    // A nonzero result means the class did not take the table, so it is still ours and is freed
    // here. After a successful store the class holds it and later calls find it again.
    if (class_extra_store(c, kind, (t_object *)table)) {
        object_free(table);
        return nullptr;
    }
    return table;
}

t_err lookup_function(t_object *x, t_symbol *kind, t_symbol *name, method *fn)
{
    // Clearing the result first means that every failure below leaves the caller with null and not
    // with a stale function.
    if (fn)
        *fn = nullptr;
    t_class *c = x ? object_class(x) : nullptr;
    t_hashtab *table = c && name ? command_table(c, kind, false) : nullptr;
    t_object *found = nullptr;
    // The table stores functions under the object pointer type. What is found is code, not an
    // object, and must never be sent a message or freed.
    if (!table || hashtab_lookup(table, name, &found) || !found)
        return ERR_GENERIC;
    // fn may be null: the call then only answers whether an entry exists.
    if (fn)
        *fn = (method)found;
    return ERR_NONE;
}

} // namespace

t_err class_addcommand(t_class *c, method cmd, method enabler, method handler, const char *name)
{
    // The enabler and the handler may be null; the command function and the name are required.
    if (!c || !cmd || !name)
        return ERR_INVALID_PTR;
    t_symbol *key = gensym(name);
    // Both tables are obtained before anything is registered, so running out of memory cannot
    // leave a command with its method but without its table entry.
    t_hashtab *commands = command_table(c, gensym("commandtab"), true);
    t_hashtab *enablers = command_table(c, gensym("enablertab"), true);
    if (!commands || !enablers)
        return ERR_OUT_OF_MEM;
    // A handler changes only what the message of that name reaches. The table below always keeps
    // cmd, so with both given, sending the message runs handler while object_handlecommand runs
    // cmd.
    class_addmethod(c, handler ? handler : cmd, name, ATOMTYPE_GIMMEBACK, 0);
    // The data flag marks the entry as a plain value, since a function pointer must not be treated
    // as an object by the table.
    hashtab_storeflags(commands, key, (t_object *)cmd, ITEMFLAG_DATA);
    // A command registered again without an enabler must not keep the old one.
    if (enabler)
        hashtab_storeflags(enablers, key, (t_object *)enabler, ITEMFLAG_DATA);
    else
        hashtab_chuckkey(enablers, key);
    return ERR_NONE;
}

t_err object_getcommand(t_object *x, t_symbol *name, method *fn)
{
    return lookup_function(x, gensym("commandtab"), name, fn);
}

t_err object_getenabler(t_object *x, t_symbol *name, method *fn)
{
    return lookup_function(x, gensym("enablertab"), name, fn);
}

long object_commandenabled(t_object *x, t_symbol *name)
{
    method fn = nullptr;
    // A command registered without an enabler answers 0 here, just like an unknown name, a null
    // object or an enabler that says no.
    if (object_getenabler(x, name, &fn) || !fn)
        return 0;
    return as_fn<t_command_enabler>(fn)(x, name);
}

t_err object_handlecommand(t_object *x, t_symbol *name, long ac, t_atom *av, t_atom *rv)
{
    method fn = nullptr;
    // For a name without a command nothing is called, rv is left as it was and the result is 0.
    if (object_getcommand(x, name, &fn) || !fn)
        return 0;
    return as_fn<t_typed_method>(fn)(x, name, ac, av, rv);
}

// ---- Patcher arguments

t_err object_replaceargs(t_object *x, long ac, t_atom *av, char marker, char keepnames)
{
    t_object *patcher = nullptr;
    // The patcher is the one stored in the extension of x under "#P", as object_alloc does for box
    // classes. Without it the call fails and the atoms stay unchanged.
    if (!x || object_obex_lookup(x, gensym("#P"), &patcher) || !patcher)
        return ERR_GENERIC;
    // A patcher whose arguments cannot be read has none: placeholders then
    // take the value of a missing argument.
    OwnedAtoms args;
    // Only the count is reset. A block that came with the error stays in args.av, and the
    // destructor still frees it.
    if (!args.usable(object_attr_getvalueof(patcher, gensym("arguments"), &args.ac, &args.av)))
        args.ac = 0;
    // The atoms are replaced in place, so the caller's array keeps its length. A null av skips the
    // loop and still counts as success.
    for (long i = 0; av && i < ac; i++)
        atom_replacearg(av + i, args.ac, args.av, marker, keepnames, 0);
    return ERR_NONE;
}
