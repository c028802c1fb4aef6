// Attribute objects: the three attribute classes, their default accessors,
// the get and set filters, and the messages every attribute answers. Class
// set-up code makes them; dispatch and the value calls of objects use them.
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_internal.h"

#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/base/charset.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Each of these pointers stays null until its class is complete: set-up adds every message first
// and assigns the pointer last. attr_make and the two filter constructors take a null class as
// "not started yet" and return null. s_attribute_class also marks attr_init as done.
t_class *s_attribute_class;
t_class *s_offset_class;
t_class *s_array_class;
t_class *s_clip_class;
t_class *s_proc_class;
// Cleared for good once a method is added to one of the three attribute
// classes after start-up: their answers may then differ from the fields.
std::atomic<bool> s_answers_known{true};

// Size of the stack buffer in attr_filterset_wrap. A filtered set passes on at most this many
// atoms and drops the rest.
constexpr long k_filter_max_atoms = 256;

// Unknown covers every type symbol not listed in TypeSyms. It has size 0, reads as the long 0 and
// ignores writes, so code that works with it must cope with a value that has a count but no
// storage.
enum class Kind { Char, Long, Float32, Float64, Symbol, Object, Pointer, Atom, Unknown };

struct TypeSyms {
    t_symbol *ch = gensym("char");
    t_symbol *lg = gensym("long");
    t_symbol *f32 = gensym("float32");
    t_symbol *f64 = gensym("float64");
    t_symbol *sym = gensym("symbol");
    t_symbol *obj = gensym("object");
    t_symbol *ptr = gensym("pointer");
    t_symbol *atom = gensym("atom");
};

// Built on the first call rather than at load time, so gensym is not run during static
// initialisation. The language makes this first construction happen once, even when threads race
// for it.
const TypeSyms &types()
{
    static const TypeSyms t;
    return t;
}

// Compares pointers, not text: gensym gives one symbol per name, so equal names are equal
// pointers. A null type matches none of them and ends as Unknown.
Kind kind_of(t_symbol *type)
{
    const TypeSyms &t = types();
    if (type == t.ch)
        return Kind::Char;
    if (type == t.lg)
        return Kind::Long;
    if (type == t.f32)
        return Kind::Float32;
    if (type == t.f64)
        return Kind::Float64;
    if (type == t.sym)
        return Kind::Symbol;
    if (type == t.obj)
        return Kind::Object;
    if (type == t.ptr)
        return Kind::Pointer;
    if (type == t.atom)
        return Kind::Atom;
    return Kind::Unknown;
}

// Elements are laid out as the machine lays out the matching C field: a
// pointer takes a pointer's width, an atom a whole atom.
long kind_size(Kind k)
{
    switch (k) {
    case Kind::Char: return 1;
    case Kind::Long: return sizeof(t_atom_long);
    case Kind::Float32: return sizeof(float);
    case Kind::Float64: return sizeof(double);
    case Kind::Symbol:
    case Kind::Object:
    case Kind::Pointer: return sizeof(void *);
    case Kind::Atom: return sizeof(t_atom);
    // Size 0 tells callers that there is nothing to allocate; the products of count and step then
    // become 0 and the allocation branches are skipped.
    case Kind::Unknown: return 0;
    }
    return 0;
}

// Goes through memcpy because the address is a byte offset into some object: it need not be
// aligned for T, and no T has to have been declared there.
template <typename T> T load(const char *p)
{
    T v;
    memcpy(&v, p, sizeof v);
    return v;
}

template <typename T> void store(char *p, T v)
{
    memcpy(p, &v, sizeof v);
}

// A number as a double without passing a long through a 32-bit float, so
// that every long reaches a double field exactly.
double atom_number(const t_atom *a)
{
    // Example: 16777217 has no exact 32-bit float and would arrive as 16777216; the direct
    // conversion keeps it.
    if (a->a_type == ATOMTYPE_LONG)
        return (double)a->a_w.w_long;
    return atom_getfloat(a);
}

// Turns one stored element into an atom. The Unknown branch must not touch p, because hand_out
// passes null there for an attribute that has a count but no block.
void element_read(Kind k, const char *p, t_atom *a)
{
    switch (k) {
    // Read as unsigned, so a stored byte 0xC8 comes out as 200 and not as -56; char attributes
    // range from 0 to 255.
    case Kind::Char: atom_setlong(a, (unsigned char)*p); return;
    case Kind::Long: atom_setlong(a, load<t_atom_long>(p)); return;
    case Kind::Float32: atom_setfloat(a, load<float>(p)); return;
    case Kind::Float64: atom_setfloat(a, load<double>(p)); return;
    case Kind::Symbol: atom_setsym(a, load<t_symbol *>(p)); return;
    case Kind::Object:
    case Kind::Pointer: atom_setobj(a, load<void *>(p)); return;
    case Kind::Atom: *a = load<t_atom>(p); return;
    case Kind::Unknown: atom_setlong(a, 0); return;
    }
}

void element_write(Kind k, char *p, const t_atom *a)
{
    switch (k) {
    // Keeps the low eight bits instead of clamping: 300 is stored as 44 and -1 as 255. A clip
    // filter is the place to limit the range beforehand.
    case Kind::Char: *p = (char)(atom_getlong(a) & 0xff); return;
    case Kind::Long: store<t_atom_long>(p, atom_getlong(a)); return;
    case Kind::Float32: store<float>(p, (float)atom_getfloat(a)); return;
    case Kind::Float64: store<double>(p, atom_number(a)); return;
    case Kind::Symbol: store<t_symbol *>(p, atom_getsym(a)); return;
    case Kind::Object:
    case Kind::Pointer: store<void *>(p, atom_getobj(a)); return;
    case Kind::Atom: store<t_atom>(p, *a); return;
    case Kind::Unknown: return;
    }
}

// Hands count elements out by the caller-storage convention.
t_err hand_out(Kind k, const char *base, long count, long *ac, t_atom **av)
{
    if (!ac || !av)
        return ERR_INVALID_PTR;
    long n = count;
    // With storage from the caller, *ac is its room on entry and the number written on return.
    // Room for 2 and a value of 5 elements gives the first 2 and *ac = 2.
    if (*ac > 0 && *av) {
        n = std::min(*ac, count);
    } else {
        *ac = 0;
        // An empty value leaves *av as it was and reports 0 atoms. A caller that frees *av
        // afterwards must therefore set it to null before the call, as attr_gettext does.
        if (n <= 0)
            return ERR_NONE;
        *av = (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom));
        if (!*av)
            return ERR_OUT_OF_MEM;
    }
    // Atoms are stored as they are handed out: copied whole.
    if (k == Kind::Atom && base) {
        // memmove rather than memcpy, so the copy stays correct even when the caller's storage
        // overlaps the stored atoms.
        memmove(*av, base, (size_t)n * sizeof(t_atom));
        *ac = n;
        return ERR_NONE;
    }
    long step = kind_size(k);
    for (long i = 0; i < n; i++)
        element_read(k, base ? base + i * step : nullptr, *av + i);
    *ac = n;
    return ERR_NONE;
}

// These three casts check nothing. A caller must know the class, either by testing ob_class or
// because the method is bound to that one class, since the fields after the common part differ
// between the three.
_attr_attribute *as_attribute(t_attr *x) { return (_attr_attribute *)x; }
_attr_offset *as_offset(t_attr *x) { return (_attr_offset *)x; }
_attr_offset_array *as_array(t_attr *x) { return (_attr_offset_array *)x; }

t_symbol *or_empty(t_symbol *s) { return s ? s : gensym(""); }

// Fills the part shared by all three classes. The type is stored as given, null included, and the
// class-specific fields are left to the calling constructor.
t_attr *attr_make(t_class *c, const char *name, t_symbol *type, long flags, method get, method set)
{
    if (!c)
        return nullptr;
    auto *x = (t_attr *)object_alloc(c);
    if (!x)
        return nullptr;
    x->name = gensym(name ? name : "");
    x->type = type;
    x->flags = flags;
    x->get = get;
    x->set = set;
    return x;
}

t_err call_getter(method fn, t_object *owner, t_attr *x, long *ac, t_atom **av)
{
    return (fn_cast<t_attr_getter>(fn))(owner, x, ac, av);
}

t_err call_setter(method fn, t_object *owner, t_attr *x, long ac, t_atom *av)
{
    return (fn_cast<t_attr_setter>(fn))(owner, x, ac, av);
}

// ---- messages every attribute answers ----

t_symbol *m_getname(t_attr *x) { return x ? or_empty(x->name) : gensym(""); }
t_symbol *m_gettype(t_attr *x) { return x ? or_empty(x->type) : gensym(""); }

t_err m_setname(t_attr *x, t_symbol *s)
{
    if (x)
        x->name = or_empty(s);
    return ERR_NONE;
}

// A free-standing attribute's storage follows its type, so that no read or
// write ever crosses what was allocated: the old value is dropped.
t_err m_settype(t_attr *x, t_symbol *s)
{
    if (!x)
        return ERR_INVALID_PTR;
    // A null or empty type name means "atom", the same default as in the attribute constructors.
    t_symbol *type = (s && *s->s_name) ? s : gensym("atom");
    // Offset attributes skip this block: their value lives in the owner's memory, so only the type
    // used to interpret it changes. Example for a free-standing one: three chars turned into
    // float64 lose their 3 bytes and get 24 zeroed bytes, and the size stays 3.
    if (ob_class(x) == s_attribute_class && type != x->type) {
        _attr_attribute *a = as_attribute(x);
        sysmem_freeptr(a->data);
        long bytes = kind_size(kind_of(type)) * a->size;
        a->data = bytes > 0 ? sysmem_newptrclear(bytes) : nullptr;
        // Keeps the rule the getter relies on: a known type with a size above 0 has a block.
        // Without this, hand_out would read elements through a null pointer.
        if (bytes > 0 && !a->data)
            a->size = 0;
    }
    x->type = type;
    return ERR_NONE;
}

long m_getflags(t_attr *x) { return x ? x->flags : 0; }

t_err m_setflags(t_attr *x, long flags)
{
    if (x)
        x->flags = flags;
    return ERR_NONE;
}

// The flags record a refusal, so the answer is the inverted bit, and a null attribute answers 0.
// attr_get and attr_set enforce the first pair of flags; the two user flags are reported here but
// do not stop those calls.
long m_canget(t_attr *x) { return x && !(x->flags & ATTRFLAG_NOGET); }
long m_canset(t_attr *x) { return x && !(x->flags & ATTRFLAG_NOSET); }
long m_usercanget(t_attr *x) { return x && !(x->flags & ATTRFLAG_USER_NOGET); }
long m_usercanset(t_attr *x) { return x && !(x->flags & ATTRFLAG_USER_NOSET); }

// Gives the filter wrapper when a filter is installed, so a caller that invokes the result
// directly still has its values filtered. The access flags are not consulted here.
method m_getmethod(t_attr *x, t_symbol *s)
{
    if (s == gensym("get"))
        return attr_access_method(x, true);
    if (s == gensym("set"))
        return attr_access_method(x, false);
    return nullptr;
}

// The order of the tests is the priority when several bits are set: flags holding both f41 and f44
// give 0x44. With none set the accessor counts as a plain gimme method.
long method_type_of(long flags, long f41, long f42, long f43, long f44)
{
    if (flags & f44)
        return 0x44;
    if (flags & f42)
        return 0x42;
    if (flags & f43)
        return 0x43;
    if (flags & f41)
        return 0x41;
    return ATOMTYPE_GIMME;
}

long m_getmethodtype(t_attr *x, t_symbol *s)
{
    if (!x)
        return ATOMTYPE_GIMME;
    if (s == gensym("get"))
        return method_type_of(x->flags, ATTRFLAG_GET_41, ATTRFLAG_GET_42, ATTRFLAG_GET_43, ATTRFLAG_GET_44);
    if (s == gensym("set"))
        return method_type_of(x->flags, ATTRFLAG_SET_41, ATTRFLAG_SET_42, ATTRFLAG_SET_43, ATTRFLAG_SET_44);
    return ATOMTYPE_GIMME;
}

// A null function is ignored, so this message cannot take an accessor away. An installed filter
// keeps working with the new accessor, because the wrappers read x->get and x->set at each call.
t_err m_setmethod(t_attr *x, t_symbol *s, method fn)
{
    if (!x || !fn)
        return ERR_NONE;
    if (s == gensym("get"))
        x->get = fn;
    else if (s == gensym("set"))
        x->set = fn;
    return ERR_NONE;
}

// On success the slot owns the filter: attr_free or the next installation frees it. A null filter
// removes the current one. When an error is returned the filter still belongs to the caller.
t_err install_filter(t_attr *x, t_object **slot, t_object *filter)
{
    if (!x)
        return ERR_INVALID_PTR;
    // An object without a "filter" method is refused before the old filter is touched, so a failed
    // installation leaves the attribute working as before.
    if (filter && object_getmethod(filter, gensym("filter")) == fn_cast<method>(method_false))
        return ERR_GENERIC;
    // Installing the filter that is already there must not free it, or the slot would keep a
    // pointer to a dead object.
    if (*slot && *slot != filter)
        object_free(*slot);
    *slot = filter;
    return ERR_NONE;
}

t_err m_filterget(t_attr *x, t_object *filter) { return install_filter(x, x ? &x->filterget : nullptr, filter); }
t_err m_filterset(t_attr *x, t_object *filter) { return install_filter(x, x ? &x->filterset : nullptr, filter); }

void *m_register(t_attr *x, t_symbol *name_space, t_symbol *name)
{
    return object_register(name_space, name, x);
}

long m_class_attribute(t_attr *) { return 1; }

// ---- class-specific messages ----

long m_attribute_getsize(t_attr *x) { return x ? as_attribute(x)->size : 0; }

// Resizes the stored value and keeps the elements that fit; new ones are zero. Going from 2 to 5
// float64 elements allocates 40 zeroed bytes and copies the first 16. For a type of size 0 only
// the count changes.
t_err m_attribute_size(t_attr *x, long n)
{
    if (!x)
        return ERR_INVALID_PTR;
    _attr_attribute *a = as_attribute(x);
    n = std::max(n, 0L);
    if (n == a->size)
        return ERR_NONE;
    long step = kind_size(kind_of(x->type));
    // The new block is obtained before the old one is released, so running out of memory leaves
    // value and size as they were.
    char *data = n * step > 0 ? sysmem_newptrclear(n * step) : nullptr;
    if (n * step > 0 && !data)
        return ERR_OUT_OF_MEM;
    if (data && a->data)
        memcpy(data, a->data, std::min(n, a->size) * step);
    sysmem_freeptr(a->data);
    a->data = data;
    a->size = n;
    return ERR_NONE;
}

long m_offset_getsize(t_attr *) { return 1; }

t_err m_offset(t_attr *x, long offset)
{
    if (!x)
        return ERR_INVALID_PTR;
    // This message is bound to both offset classes, and each has its own struct, so the class
    // decides which field is written. m_getoffset makes the same choice for reading.
    if (ob_class(x) == s_array_class)
        as_array(x)->offset = offset;
    else
        as_offset(x)->offset = offset;
    return ERR_NONE;
}

long m_getoffset(t_attr *x)
{
    if (!x)
        return 0;
    return ob_class(x) == s_array_class ? as_array(x)->offset : as_offset(x)->offset;
}

// Byte position, within the owner, of the field that holds the current element count. 0 means
// there is no such field and the array counts as full. No class test is needed, as only the array
// class binds this message.
t_err m_offsetcount(t_attr *x, long offset)
{
    if (!x)
        return ERR_INVALID_PTR;
    as_array(x)->offsetcount = offset;
    return ERR_NONE;
}

long m_getoffsetcount(t_attr *x) { return x ? as_array(x)->offsetcount : 0; }

t_err m_array_size(t_attr *x, long n)
{
    if (!x)
        return ERR_INVALID_PTR;
    as_array(x)->size = n;
    return ERR_NONE;
}

long m_array_getsize(t_attr *x) { return x ? as_array(x)->size : 0; }

// A copy owns copies of everything the original owns: filters, stored
// value and attributes of the attribute.
t_object *m_clone(t_attr *x)
{
    t_class *c = object_class(x);
    auto *y = (t_attr *)object_alloc(c);
    if (!y)
        return nullptr;
    // Copies everything behind the object header, which belongs to the new object and must stay.
    // Until the lines below replace them, the filter and data pointers in y are still those of x.
    memcpy((char *)y + sizeof(t_object), (char *)x + sizeof(t_object), c->c_size - sizeof(t_object));
    y->filterget = x->filterget ? (t_object *)object_clone(x->filterget) : nullptr;
    y->filterset = x->filterset ? (t_object *)object_clone(x->filterset) : nullptr;
    if (c == s_attribute_class) {
        _attr_attribute *a = as_attribute(y);
        long bytes = sysmem_ptrsize(a->data);
        const void *src = a->data;
        // Cleared before allocating: if no block can be had, y must not keep the original's
        // pointer, or both objects would free the same block.
        a->data = nullptr;
        if (src && bytes > 0 && (a->data = sysmem_newptr(bytes)))
            memcpy(a->data, src, bytes);
        // Without its block the copy becomes an empty value, so that size and data still agree.
        if (src && !a->data)
            a->size = 0;
    }
    t_object *own = nullptr;
    if (!object_obex_lookup(x, gensym("attributes"), &own) && own)
        object_attrhash_apply((t_object *)y, (t_hashtab *)own);
    return (t_object *)y;
}

// The whole free method of the two offset classes, whose values belong to the owner. Clearing the
// pointers afterwards leaves no reference to freed filters.
void attr_free(t_attr *x)
{
    if (x->filterget)
        object_free(x->filterget);
    if (x->filterset)
        object_free(x->filterset);
    x->filterget = x->filterset = nullptr;
}

// A class has a single free method, so this one has to call attr_free itself before it releases
// the stored value.
void attribute_free(t_attr *x)
{
    attr_free(x);
    sysmem_freeptr(as_attribute(x)->data);
    as_attribute(x)->data = nullptr;
}

void attr_setup_class(t_class *c)
{
    struct Msg {
        method fn;
        const char *name;
    };
    static const Msg msgs[] = {
        {fn_cast<method>(m_getname), "getname"},
        {fn_cast<method>(m_gettype), "gettype"},
        {fn_cast<method>(m_setname), "setname"},
        {fn_cast<method>(m_settype), "settype"},
        {fn_cast<method>(m_getflags), "getflags"},
        {fn_cast<method>(m_setflags), "setflags"},
        {fn_cast<method>(m_canget), "canget"},
        {fn_cast<method>(m_canset), "canset"},
        {fn_cast<method>(m_usercanget), "usercanget"},
        {fn_cast<method>(m_usercanset), "usercanset"},
        {fn_cast<method>(m_getmethod), "getmethod"},
        {fn_cast<method>(m_getmethodtype), "getmethodtype"},
        {fn_cast<method>(m_setmethod), "setmethod"},
        {fn_cast<method>(attr_get), "get"},
        {fn_cast<method>(attr_set), "set"},
        {fn_cast<method>(m_filterget), "filterget"},
        {fn_cast<method>(m_filterset), "filterset"},
        {fn_cast<method>(attr_gettext), "gettext"},
        {fn_cast<method>(attr_getformat), "getformat"},
        {fn_cast<method>(m_register), "register"},
        {fn_cast<method>(m_class_attribute), "class_attribute"},
        {fn_cast<method>(m_clone), "object_clone"},
    };
    for (const Msg &m : msgs)
        class_addmethod(c, m.fn, m.name, ATOMTYPE_CANT, 0);
}

// Neither registers the class nor stores its pointer: attr_init does both after adding the
// messages particular to that class.
t_class *attr_class_new(const char *name, method mfree, long size)
{
    t_class *c = class_new(name, nullptr, mfree, size, nullptr, 0);
    if (c)
        attr_setup_class(c);
    return c;
}

// ---- filters ----

t_atom_long to_long_trunc(double v)
{
    // NaN is caught first because it fails both range tests below, and converting it to an integer
    // is undefined in C++.
    if (std::isnan(v))
        return 0;
    // Drops the fraction towards zero, then limits to the 32-bit range even where a long is wider:
    // -2.7 gives -2 and 3000000000 gives 2147483647.
    v = std::trunc(v);
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return (t_atom_long)v;
}

// Rewrites the atoms in place: scale first, then minimum, then maximum, so the limits apply to the
// scaled value and the maximum wins if the two cross. With scale 2 and limits 0 to 1, 0.3 gives
// 0.6 and 0.7 becomes 1.4, then 1. The symbol, owner and attribute arguments are unused but belong
// to the call that every filter receives.
t_err clip_filter(_attr_filter_clip *x, t_symbol *, long ac, t_atom *av, t_object *, t_attr *)
{
    if (!x)
        return ERR_INVALID_PTR;
    // The filter's own type decides here, not the type of the attribute it is installed on. With a
    // long type 0.6 is cut to 0.
    Kind k = kind_of(x->type);
    bool integral = k == Kind::Char || k == Kind::Long;
    // Symbols, objects, pointers and atoms have no range, so they pass unchanged and without an
    // error.
    if (!integral && k != Kind::Float32 && k != Kind::Float64)
        return ERR_NONE;
    for (long i = 0; i < ac && av; i++) {
        double v = atom_number(av + i);
        if (x->usescale)
            v *= x->scale;
        if (x->usemin && v < x->min)
            v = x->min;
        if (x->usemax && v > x->max)
            v = x->max;
        if (integral)
            atom_setlong(av + i, to_long_trunc(v));
        else
            atom_setfloat(av + i, v);
    }
    return ERR_NONE;
}

// The procedure edits the atoms in place. Its result is returned, but both filter wrappers discard
// it, so an error code from the procedure does not stop a get or a set.
t_err proc_filter(_attr_filter_proc *x, t_symbol *, long ac, t_atom *av, t_object *owner, t_attr *attr)
{
    if (!x || !x->proc || !owner || !attr)
        return ERR_INVALID_PTR;
    return x->proc(owner, attr, ac, av);
}

// A null procedure is accepted; proc_filter then reports an error and leaves the values untouched.
t_err proc_setproc(_attr_filter_proc *x, method proc)
{
    if (!x)
        return ERR_INVALID_PTR;
    x->proc = fn_cast<t_attr_filterproc>(proc);
    return ERR_NONE;
}

void clip_class_init(void)
{
    t_class *c = class_new("attr_filter_clip", nullptr, nullptr, sizeof(_attr_filter_clip), nullptr, 0);
    class_addmethod(c, fn_cast<method>(clip_filter), "filter", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn_cast<method>(object_clone_generic), "object_clone", ATOMTYPE_CANT, 0);
    struct Field {
        const char *name;
        const char *type;
        long offset;
    };
    // Each type name must match the width of its field: element_write stores as many bytes as the
    // type says, so a wider type would overwrite the neighbouring field.
    static const Field fields[] = {
        {"type", "symbol", offsetof(_attr_filter_clip, type)},
        {"scale", "float64", offsetof(_attr_filter_clip, scale)},
        {"min", "float64", offsetof(_attr_filter_clip, min)},
        {"max", "float64", offsetof(_attr_filter_clip, max)},
        {"usescale", "char", offsetof(_attr_filter_clip, usescale)},
        {"usemin", "char", offsetof(_attr_filter_clip, usemin)},
        {"usemax", "char", offsetof(_attr_filter_clip, usemax)},
    };
    // These are offset attributes themselves, so s_offset_class must exist by now; otherwise
    // attr_offset_new would return null for each field.
    for (const Field &f : fields)
        class_addattr(c, (t_object *)attr_offset_new(f.name, gensym(f.type), 0, nullptr, nullptr, f.offset));
    class_register(gensym("nobox"), c);
    s_clip_class = c;
}

void proc_class_init(void)
{
    t_class *c = class_new("attr_filter_proc", nullptr, nullptr, sizeof(_attr_filter_proc), nullptr, 0);
    class_addmethod(c, fn_cast<method>(proc_filter), "filter", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn_cast<method>(proc_setproc), "setproc", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn_cast<method>(object_clone_generic), "object_clone", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    s_proc_class = c;
}

} // namespace

// ---- start-up ----

void attr_init(void)
{
    if (s_attribute_class)
        return;
    t_symbol *nobox = gensym("nobox");
    t_class *c = attr_class_new("attribute", fn_cast<method>(attribute_free), sizeof(_attr_attribute));
    class_addmethod(c, fn_cast<method>(m_attribute_getsize), "getsize", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn_cast<method>(m_attribute_size), "size", ATOMTYPE_CANT, 0);
    class_register(nobox, c);
    // Assigned after the messages are added. Until then attr_class_methods_changed does not
    // recognise the class, so set-up itself cannot clear s_answers_known. The two classes below
    // follow the same order.
    s_attribute_class = c;

    c = attr_class_new("attr_offset", fn_cast<method>(attr_free), sizeof(_attr_offset));
    class_addmethod(c, fn_cast<method>(m_offset_getsize), "getsize", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn_cast<method>(m_offset), "offset", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn_cast<method>(m_getoffset), "getoffset", ATOMTYPE_CANT, 0);
    class_register(nobox, c);
    s_offset_class = c;

    c = attr_class_new("attr_offset_array", fn_cast<method>(attr_free), sizeof(_attr_offset_array));
    class_addmethod(c, fn_cast<method>(m_offset), "offset", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn_cast<method>(m_getoffset), "getoffset", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn_cast<method>(m_offsetcount), "offsetcount", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn_cast<method>(m_getoffsetcount), "getoffsetcount", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn_cast<method>(m_array_size), "size", ATOMTYPE_CANT, 0);
    class_addmethod(c, fn_cast<method>(m_array_getsize), "getsize", ATOMTYPE_CANT, 0);
    class_register(nobox, c);
    s_array_class = c;

    // Comes after the offset class, which the clip filter's own attributes are made from.
    clip_class_init();
    proc_class_init();
}

t_class *attr_attribute_class(void)
{
    return s_attribute_class;
}

// Returns the attribute when its fields may be read directly instead of sending it messages: it
// has a message list, it is exactly one of the three built-in classes, and no method was added to
// them since start-up. Null means the caller has to ask by message, as attr_getname does.
const t_attr *attr_known(const t_object *attr)
{
    // Relaxed order is enough, because the flag publishes no other data and only ever goes from
    // true to false.
    if (!attr || !attr->o_messlist || !s_answers_known.load(std::memory_order_relaxed))
        return nullptr;
    t_class *c = ob_class(attr);
    if (c != s_attribute_class && c != s_offset_class && c != s_array_class)
        return nullptr;
    return (const t_attr *)attr;
}

t_symbol *attr_getname(t_object *attr)
{
    static t_symbol *const getname = gensym("getname");
    const t_attr *known = attr_known(attr);
    auto *name = known ? known->name : (t_symbol *)object_method(attr, getname);
    // An empty name counts as no name, so callers have a single null case to test.
    return name && *name->s_name ? name : nullptr;
}

void attr_class_methods_changed(t_class *c)
{
    if (c && (c == s_attribute_class || c == s_offset_class || c == s_array_class))
        s_answers_known.store(false, std::memory_order_relaxed);
}

// ---- constructors ----

t_attr *attribute_new_empty(const char *name, t_symbol *type, long flags)
{
    static t_symbol *const atom = gensym("atom");
    if (!type || !*type->s_name)
        type = atom;
    t_attr *x = attr_make(s_attribute_class, name, type, flags, fn_cast<method>(attribute_method_get),
                          fn_cast<method>(attribute_method_set));
    if (x) {
        as_attribute(x)->data = nullptr;
        as_attribute(x)->size = 0;
    }
    return x;
}

t_attr *attribute_new(const char *name, t_symbol *type, long flags, method get, method set)
{
    if (!type || !*type->s_name)
        type = gensym("atom");
    t_attr *x = attr_make(s_attribute_class, name, type, flags, get ? get : fn_cast<method>(attribute_method_get),
                          set ? set : fn_cast<method>(attribute_method_set));
    if (!x)
        return nullptr;
    _attr_attribute *a = as_attribute(x);
    // An unknown type is reported by attribute_sizeof and yields 0 bytes. The attribute is still
    // made, with a size of 1 and no block, and its default getter hands out a single 0.
    long bytes = attribute_sizeof(type);
    a->size = 1;
    if (bytes > 0 && !(a->data = sysmem_newptrclear(bytes))) {
        object_free(x);
        return nullptr;
    }
    return x;
}

// The offset counts bytes from the start of the owner object. Unlike attribute_new, a null or
// empty type is not turned into "atom".
t_attr *attr_offset_new(const char *name, t_symbol *type, long flags, method get, method set, long offset)
{
    t_attr *x = attr_make(s_offset_class, name, type, flags, get ? get : fn_cast<method>(attr_offset_get),
                          set ? set : fn_cast<method>(attr_offset_set));
    if (x)
        as_offset(x)->offset = offset;
    return x;
}

t_attr *attr_offset_array_new(const char *name, t_symbol *type, long size, long flags, method get, method set,
                              long offsetcount, long offset)
{
    t_attr *x = attr_make(s_array_class, name, type, flags, get ? get : fn_cast<method>(attr_offset_array_get),
                          set ? set : fn_cast<method>(attr_offset_array_set));
    if (!x)
        return nullptr;
    _attr_offset_array *a = as_array(x);
    a->offset = offset;
    // The size is the array's capacity in elements, not its current count; a negative one becomes
    // 0.
    a->size = std::max(size, 0L);
    a->offsetcount = offsetcount;
    return x;
}

long attribute_sizeof(t_symbol *type)
{
    Kind k = kind_of(type);
    if (k == Kind::Unknown)
        post("attribute: unknown type '%s'", type ? type->s_name : "NULL");
    return kind_size(k);
}

// ---- default accessors ----

t_err attribute_method_get(t_object *, t_attr *attr, long *ac, t_atom **av)
{
    if (!attr)
        return ERR_INVALID_PTR;
    _attr_attribute *a = as_attribute(attr);
    return hand_out(kind_of(attr->type), (const char *)a->data, a->size, ac, av);
}

// The old value is released first. An empty list therefore clears the attribute, a failed
// allocation leaves it empty rather than unchanged, and av must not point into the stored data.
t_err attribute_method_set(t_object *, t_attr *attr, long ac, t_atom *av)
{
    if (!attr)
        return ERR_INVALID_PTR;
    _attr_attribute *a = as_attribute(attr);
    sysmem_freeptr(a->data);
    a->data = nullptr;
    a->size = 0;
    if (ac <= 0 || !av)
        return ERR_NONE;
    Kind k = kind_of(attr->type);
    long step = kind_size(k);
    if (step > 0 && !(a->data = sysmem_newptr(ac * step)))
        return ERR_OUT_OF_MEM;
    a->size = ac;
    for (long i = 0; i < ac && step > 0; i++)
        element_write(k, (char *)a->data + i * step, av + i);
    return ERR_NONE;
}

t_err attr_offset_get(t_object *owner, t_attr *attr, long *ac, t_atom **av)
{
    if (!attr || !owner)
        return ERR_INVALID_PTR;
    return hand_out(kind_of(attr->type), (const char *)owner + as_offset(attr)->offset, 1, ac, av);
}

// Writes one element from the first atom and ignores further ones. An empty list is an error here,
// whereas it clears an array attribute.
t_err attr_offset_set(t_object *owner, t_attr *attr, long ac, t_atom *av)
{
    if (!attr || !owner || ac <= 0 || !av)
        return ERR_INVALID_PTR;
    element_write(kind_of(attr->type), (char *)owner + as_offset(attr)->offset, av);
    return ERR_NONE;
}

// The owner's count is trusted only within the array's room.
static long array_count(t_object *owner, _attr_offset_array *a)
{
    if (!a->offsetcount)
        return a->size;
    // The count field must be a full t_atom_long, since that many bytes are read. With a size of
    // 8, a stored 12 is taken as 8 and -3 as 0.
    t_atom_long n = load<t_atom_long>((const char *)owner + a->offsetcount);
    return std::clamp<long>(n, 0, a->size);
}

t_err attr_offset_array_get(t_object *owner, t_attr *attr, long *ac, t_atom **av)
{
    if (!attr || !owner)
        return ERR_INVALID_PTR;
    _attr_offset_array *a = as_array(attr);
    return hand_out(kind_of(attr->type), (const char *)owner + a->offset, array_count(owner, a), ac, av);
}

t_err attr_offset_array_set(t_object *owner, t_attr *attr, long ac, t_atom *av)
{
    if (!attr || !owner)
        return ERR_INVALID_PTR;
    _attr_offset_array *a = as_array(attr);
    Kind k = kind_of(attr->type);
    long step = kind_size(k);
    // Atoms beyond the capacity are dropped: 6 atoms for a size of 4 store 4. A null av counts as
    // an empty list.
    long n = av ? std::clamp(ac, 0L, a->size) : 0;
    char *base = (char *)owner + a->offset;
    for (long i = 0; i < n; i++)
        element_write(k, base + i * step, av + i);
    // With a count field the old elements past n may stay, since the count hides them. Without one
    // every element is visible, so the rest is zeroed: 2 values in a float32 array of 4 clear
    // bytes 8 to 15. Atom arrays keep their tail.
    if (a->offsetcount)
        store<t_atom_long>((char *)owner + a->offsetcount, (t_atom_long)n);
    else if (k != Kind::Atom && n < a->size)
        memset(base + n * step, 0, (a->size - n) * step);
    return ERR_NONE;
}

// ---- filtered access ----

t_err attr_filterset_wrap(t_object *owner, t_attr *attr, long ac, t_atom *av)
{
    if (!attr || !attr->filterset)
        return ERR_INVALID_PTR;
    // The filter works on this copy, so the caller's atoms stay as they were.
    t_atom local[k_filter_max_atoms];
    long n = av ? std::clamp(ac, 0L, k_filter_max_atoms) : 0;
    if (n)
        memcpy(local, av, n * sizeof(t_atom));
    // The first "filter" selects the method; the second is the symbol argument in the filter's own
    // parameter list.
    object_method(attr->filterset, gensym("filter"), gensym("filter"), n, local, owner, attr);
    // Calls the plain setter. Going through attr_access_method would return this wrapper again and
    // recurse without end.
    return call_setter(attr->set, owner, attr, n, local);
}

// Fetches first, then lets the filter edit the fetched atoms in place. The default getters hand
// out copies, so the stored value keeps its unfiltered form; a custom getter must do the same if
// its storage is not to be changed.
t_err attr_filterget_wrap(t_object *owner, t_attr *attr, long *ac, t_atom **av)
{
    if (!attr || !attr->filterget)
        return ERR_INVALID_PTR;
    t_err err = call_getter(attr->get, owner, attr, ac, av);
    if (ac && av)
        object_method(attr->filterget, gensym("filter"), gensym("filter"), *ac, *av, owner, attr);
    return err;
}

// A new clip filter limits values to 0 through 1 as float64, without scaling. The caller owns it
// until filterget or filterset accepts it.
t_object *attr_filter_clip_new(void)
{
    if (!s_clip_class)
        return nullptr;
    auto *x = (_attr_filter_clip *)object_alloc(s_clip_class);
    if (!x)
        return nullptr;
    x->type = gensym("float64");
    x->scale = 1.0;
    x->min = 0.0;
    x->max = 1.0;
    x->usescale = 0;
    x->usemin = 1;
    x->usemax = 1;
    return (t_object *)x;
}

t_object *attr_filter_proc_new(method proc)
{
    if (!s_proc_class)
        return nullptr;
    auto *x = (_attr_filter_proc *)object_alloc(s_proc_class);
    if (x)
        x->proc = fn_cast<t_attr_filterproc>(proc);
    return (t_object *)x;
}

method attr_access_method(t_attr *x, bool get)
{
    if (!x)
        return nullptr;
    if (get)
        return x->filterget ? fn_cast<method>(attr_filterget_wrap) : x->get;
    return x->filterset ? fn_cast<method>(attr_filterset_wrap) : x->set;
}

// The access flag is tested before the accessor runs, so a refused get leaves *ac and *av
// untouched. If the default getters allocate the block, the caller frees it with sysmem_freeptr.
t_err attr_get(t_attr *x, t_object *owner, long *ac, t_atom **av)
{
    if (!x)
        return ERR_INVALID_PTR;
    method fn = attr_access_method(x, true);
    if ((x->flags & ATTRFLAG_NOGET) || !fn)
        return ERR_GENERIC;
    return call_getter(fn, owner, x, ac, av);
}

t_err attr_set(t_attr *x, t_object *owner, long ac, t_atom *av)
{
    if (!x)
        return ERR_INVALID_PTR;
    method fn = attr_access_method(x, false);
    if ((x->flags & ATTRFLAG_NOSET) || !fn)
        return ERR_GENERIC;
    return call_setter(fn, owner, x, ac, av);
}

// ---- text and format ----

static bool gives_text(Kind k)
{
    return k == Kind::Long || k == Kind::Char || k == Kind::Symbol || k == Kind::Float32 || k == Kind::Float64 ||
           k == Kind::Atom;
}

// Cuts the text after limit UTF-8 characters; true when something was cut.
static bool cut_chars(std::string &text, long limit)
{
    // A limit of 0 or less means no limit.
    if (limit <= 0 || charset_utf8_count(text.c_str(), nullptr) <= limit)
        return false;
    size_t i = 0;
    for (long n = 0; i < text.size(); i++) {
        // Bytes of the form 10xxxxxx continue a character, so n counts only first bytes and the
        // loop stops at the start of character limit + 1. For "aéb" and a limit of 2 it stops at
        // byte 3, which keeps "aé" whole.
        if (((unsigned char)text[i] & 0xC0) != 0x80 && n++ == limit)
            break;
    }
    text.resize(i);
    return true;
}

t_err attr_gettext(t_attr *x, t_object *owner, long *textsize, char **text, long atomlimit, long charlimit,
                   long flags)
{
    if (!x || !owner || !textsize || !text)
        return ERR_GENERIC;
    Kind k = kind_of(x->type);
    long ac = 0;
    t_atom *av = nullptr;
    attr_get(x, owner, &ac, &av);
    // Nothing to show counts as success and leaves *text and *textsize alone. A refused get ends
    // here too, since ac is still 0.
    if (!gives_text(k) || ac <= 0) {
        sysmem_freeptr(av);
        return ERR_NONE;
    }
    bool truncated = false;
    long used = ac;
    // The atom limit does not apply to symbol and atom values; those can be shortened by charlimit
    // alone.
    if (k != Kind::Symbol && k != Kind::Atom && atomlimit > 0 && atomlimit < ac) {
        used = atomlimit;
        truncated = true;
    }
    long size = 0;
    char *raw = nullptr;
    t_err err = atom_gettext(used, av, &size, &raw, flags);
    sysmem_freeptr(av);
    if (err || !raw)
        return ERR_NONE;
    std::string out(raw);
    sysmem_freeptr(raw);
    // cut_chars has to be the left operand: if truncated came first and were already true, ||
    // would skip the call and the character limit would be ignored.
    truncated = cut_chars(out, charlimit) || truncated;
    // A new block gets 1 byte for the terminating zero and 4 for " ..." when something was cut: 5
    // bytes of cut text need 10.
    if (!*text || *textsize <= 0) {
        *textsize = (long)out.size() + 1 + (truncated ? 4 : 0);
        if (!(*text = sysmem_newptr(*textsize))) {
            *textsize = 0;
            return ERR_OUT_OF_MEM;
        }
    }
    if (truncated)
        out += " ...";
    // One byte is kept for the terminating zero. In a buffer supplied by the caller the text is
    // cut at a byte count, which can also shorten the " ..." mark.
    size_t room = (size_t)*textsize - 1;
    size_t n = std::min(out.size(), room);
    memcpy(*text, out.data(), n);
    (*text)[n] = 0;
    return ERR_NONE;
}

t_err attr_getformat(t_attr *x, t_object *owner, long *ac, t_atom **av)
{
    if (!x || !ac || !av)
        return ERR_INVALID_PTR;
    // Asked by message because the classes answer differently: a plain offset attribute says 1, an
    // array its capacity.
    long size = (long)(t_ptr_int)object_method(x, gensym("getsize"));
    long n = size;
    // A capacity can be far above what is in use, so the value itself is counted: room for 32
    // holding 6 gives 6 placeholders. If the get fails, the size stands and is limited below.
    if (size > 4) {
        long vc = 0;
        t_atom *vv = nullptr;
        if (!attr_get(x, owner, &vc, &vv))
            n = vc;
        sysmem_freeptr(vv);
    }
    // The format has at least one placeholder, even for an empty value, and at most nine.
    n = std::clamp(n, 1L, 9L);
    if (*ac > 0 && *av && *ac < n) {   // too small: hand out a new block instead
        *ac = 0;
        *av = nullptr;
    }
    char alloc = 0;
    if (t_err err = atom_alloc_array(n, ac, av, &alloc))
        return err;
    n = std::min(n, *ac);
    // Placeholders count from 1, so three elements give dollar atoms 1, 2 and 3.
    for (long i = 0; i < n; i++) {
        (*av)[i].a_type = ATOMTYPE_DOLLAR;
        (*av)[i].a_w.w_long = (t_atom_long)(i + 1);
    }
    *ac = n;
    return ERR_NONE;
}
