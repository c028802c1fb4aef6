// Dictionary copies, class prototypes with object defaults, box descriptions
// made from box text, and the objects a patcher makes from them. The
// patcher builder and object creation call these on the main thread.
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/dictionary_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/base/post.h"
#include "core/kernel/containers/string_object.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/defaults_seam.h"

static constexpr long k_workbuf = 4096;

// ---- copies ----

static const char *class_text(t_object *o)
{
    t_symbol *name = o ? object_classname(o) : nullptr;
    return name ? name->s_name : "<NULL>";
}

// A clone of an object value; null, with a note on standard output, when
// the object cannot be cloned.
static t_object *clone_value(t_object *o, t_symbol *key, const char *label)
{
    t_object *copy = o ? (t_object *)object_clone(o) : nullptr;
    if (!copy)
        cpost("%s: non-clonable entity for key %s; class is %s\n", label, key ? key->s_name : "",
              class_text(o));
    return copy;
}

namespace {
// A copied entry: key, value and flags, taken under the source's lock.
struct CopiedEntry {
    t_symbol *key;
    t_atom value;
    int32_t flags;
};

// Copied entries kept in room of the caller's own up to N, on the heap
// past it: the room is taken whole or not at all, as the count is known
// before the first entry comes.
template <size_t N> class RoomEntries {
public:
    RoomEntries() = default;
    RoomEntries(const RoomEntries &) = delete;
    RoomEntries &operator=(const RoomEntries &) = delete;
    RoomEntries(RoomEntries &&) = delete;
    void reserve(size_t count)
    {
        if (count > N && m_more.empty()) {
            m_more.reserve(count);
            m_more.assign(m_room, m_room + m_size);
            m_entries = m_more.data();
            m_heap = true;
        }
    }
    void push_back(const CopiedEntry &e)
    {
        if (m_heap) {
            m_more.push_back(e);
            m_entries = m_more.data();
        } else if (m_size < N) {
            m_room[m_size] = e;
        } else {
            reserve(2 * N);
            m_more.push_back(e);
            m_entries = m_more.data();
        }
        m_size++;
    }
    size_t size() const { return m_size; }
    CopiedEntry &operator[](size_t i) { return m_entries[i]; }
    CopiedEntry *begin() { return m_entries; }
    CopiedEntry *end() { return m_entries + m_size; }

private:
    CopiedEntry m_room[N];
    std::vector<CopiedEntry> m_more;
    CopiedEntry *m_entries = m_room;
    size_t m_size = 0;
    bool m_heap = false;
};
} // namespace

// Copies of the source's entries (all, or those the filter accepts), taken
// under the source's lock: inline values deep-copied, owned objects cloned
// (null, with the label's message, when they cannot be), shared ones shared.
// The caller stores them with no lock of the source held.
template <typename Filter, typename Out>
static void copy_entries_into(Out &out, t_dictionary *src, const char *label, Filter &&accept, bool clone)
{
    DictLock lock(*src->d_lock);
    out.reserve(src->d_store->live);   // one block, not one per doubling
    dictstore_each(src->d_store, [&](DictSlot *slot) {
        if (!accept(slot->key))
            return;
        bool shared = slot->value.a_type == ATOMTYPE_OBJECT && (slot->flags & k_entry_shared);
        // Numbers and symbols, most values, copy as they are.
        bool plain = !dict_is_inline(slot->value.a_type) && slot->value.a_type != ATOMTYPE_OBJECT;
        t_atom v = shared || plain ? slot->value : dict_copy_value(&slot->value, clone, slot->key, label);
        out.push_back({slot->key, v, shared ? slot->flags : 0});
    });
}

template <typename Filter>
static std::vector<CopiedEntry> copy_entries(t_dictionary *src, const char *label, Filter &&accept)
{
    std::vector<CopiedEntry> out;
    copy_entries_into(out, src, label, accept, true);
    return out;
}

// Stores the copies; with unique set, a key the destination has meanwhile
// is kept and its copy released.
template <typename Copies> static void store_copies(t_dictionary *dst, Copies &copies, bool unique = false)
{
    DictLock lock(*dst->d_lock);
    dictstore_reserve(dst->d_store, (uint32_t)copies.size());
    for (CopiedEntry &c : copies) {
        // A key found missing under the lock held is appended as it is.
        bool stored = unique ? !dictstore_find(dst->d_store, c.key) &&
                                   dictstore_append(dst->d_store, c.key, &c.value, c.flags)
                             : dictionary_appendatom_flags(dst, c.key, &c.value, c.flags) == ERR_NONE;
        if (!stored && !(c.value.a_type == ATOMTYPE_OBJECT && (c.flags & k_entry_shared)))
            dict_release_value(&c.value);
    }
}

// The keys a dictionary has now, taken under its own lock only.
static std::unordered_set<t_symbol *> keys_of(t_dictionary *d)
{
    std::unordered_set<t_symbol *> keys;
    DictLock lock(*d->d_lock);
    dictstore_each(d->d_store, [&](DictSlot *slot) { keys.insert(slot->key); });
    return keys;
}

t_dictionary *dictionary_clone(t_dictionary *d)
{
    if (!d)
        return nullptr;
    t_dictionary *copy = dictionary_new();
    if (!copy)
        return nullptr;
    auto copies = copy_entries(d, "dictionary_clone_cb", [](t_symbol *) { return true; });
    store_copies(copy, copies);
    return copy;
}

t_err dictionary_copyunique(t_dictionary *dst, t_dictionary *src)
{
    if (!dst || !src || dst == src)
        return ERR_NONE;
    auto have = keys_of(dst);
    auto copies = copy_entries(src, "dictionary_copyunique_cb", [&](t_symbol *key) { return !have.count(key); });
    store_copies(dst, copies, true);
    return ERR_NONE;
}

t_err dictionary_copyentries(t_dictionary *src, t_dictionary *dst, t_symbol **keys)
{
    if (!src || !dst || !keys || src == dst)
        return ERR_NONE;
    std::vector<t_symbol *> wanted;
    for (t_symbol **k = keys; *k; k++)
        wanted.push_back(*k);
    std::vector<CopiedEntry> copies;
    for (t_symbol *key : wanted) {
        auto one = copy_entries(src, "dictionary_clone_cb", [&](t_symbol *k) { return k == key; });
        copies.insert(copies.end(), one.begin(), one.end());
    }
    store_copies(dst, copies);
    return ERR_NONE;
}

// ---- prototypes and defaults ----

t_dictionary *dictionary_prototypefromclass(t_class *c)
{
    if (!c)
        return nullptr;
    static t_symbol *const key = gensym("prototype");
    if (auto *d = (t_dictionary *)class_extra_lookup(c, key))
        return d;
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    dictionary_readonly(d, 1);
    if (class_extra_store(c, key, (t_object *)d) != ERR_NONE) {
        object_free(d);
        return nullptr;
    }
    return d;
}

namespace {
// The defaults objects a copy asks, nearest first: the patcher's, then the
// global one.
struct DefaultsObjects {
    t_object *objects[2];
    int count = 0;
    void add(t_object *o) { objects[count++] = o; }
};
} // namespace

// The first default for the class and key among the defaults objects.
static bool find_default(const DefaultsObjects &defaults, t_symbol *classname, t_symbol *key, t_atom *out)
{
    auto getatom = defaults_seam().getatom;
    if (!getatom)
        return false;
    for (int i = 0; i < defaults.count; i++)
        if (getatom(defaults.objects[i], classname, key, out) == ERR_NONE)
            return true;
    return false;
}

namespace {
// The object defaults' answers for one class name (what they are asked by),
// in the order its prototype's keys were asked, as they stood at one count
// of the defaults' changes.
struct RememberedClass {
    struct Answer {
        t_symbol *key;
        bool found;
        t_atom value;
    };
    t_symbol *classname = nullptr;
    t_object *defaults = nullptr;
    uint64_t generation = 0;
    std::vector<Answer> answers;
};
} // namespace

// The object defaults' remembered answers for the class, as they stand
// now: every box of a class asks the same few keys again, until the
// defaults change. Each thread remembers its own, so that no lock is taken.
// Null when nothing may be remembered.
static RememberedClass *remembered_class(t_object *defaults, t_symbol *classname)
{
    const t_defaults_seam &seam = defaults_seam();
    if (!seam.generation)
        return nullptr;
    thread_local RememberedClass remembered[16];
    RememberedClass &r = remembered[((uintptr_t)classname >> 4) & 15];
    const uint64_t generation = seam.generation();
    if (r.classname != classname || r.defaults != defaults || r.generation != generation) {
        r.classname = classname;
        r.defaults = defaults;
        r.generation = generation;
        r.answers.clear();
    }
    return &r;
}

// find_default for the remembered class's defaults object alone, asked
// only the first time. Keys come in the order of the class's prototype: the
// answer is looked for first at the key's place there.
static bool remembered_default(RememberedClass &r, t_symbol *key, size_t place, t_atom *out)
{
    auto same_key = [key](const RememberedClass::Answer &a) { return a.key == key; };
    auto answer = place < r.answers.size() && r.answers[place].key == key
                      ? r.answers.begin() + (std::ptrdiff_t)place
                      : std::find_if(r.answers.begin(), r.answers.end(), same_key);
    if (answer == r.answers.end()) {
        t_atom value{};
        bool found = find_default(DefaultsObjects{{r.defaults}, 1}, r.classname, key, &value);
        answer = r.answers.insert(r.answers.end(), {key, found, value});
    }
    if (answer->found)
        *out = answer->value;
    return answer->found;
}

namespace {
// The keys a dictionary has now, taken under its own lock only, with the
// bits of every key it has held: a box dictionary has a handful, held in
// room of the set's own, so that a copy passes most keys it lacks on their
// bit and asks the rest by a short scan (a sorted search past the room).
class PresentKeys {
public:
    explicit PresentKeys(t_dictionary *d)
    {
        DictLock lock(*d->d_lock);
        keybits_ = d->d_store->keybits;
        if (d->d_store->used > std::size(room_)) {
            more_.resize(d->d_store->used);
            keys_ = more_.data();
        }
        dictstore_each(d->d_store, [&](DictSlot *slot) { keys_[count_++] = slot->key; });
        if (keys_ != room_)
            std::sort(keys_, keys_ + count_);
    }
    PresentKeys(const PresentKeys &) = delete;
    PresentKeys &operator=(const PresentKeys &) = delete;
    bool has(t_symbol *key) const
    {
        if (!(keybits_ & dict_keybit(key)))
            return false;
        if (keys_ != room_)
            return std::binary_search(keys_, keys_ + count_, key);
        return std::find(keys_, keys_ + count_, key) != keys_ + count_;
    }

private:
    uint64_t keybits_ = 0;
    t_symbol *room_[32];
    std::vector<t_symbol *> more_;
    t_symbol **keys_ = room_;
    size_t count_ = 0;
};
} // namespace

t_err dictionary_copyunique_defaults(t_dictionary *dst, t_class *c)
{
    if (!dst || !c)
        return ERR_NONE;
    // Every box a patcher makes asks: the names are interned once.
    static t_symbol *const poundp = gensym("#P");
    static t_symbol *const defaults_key = gensym("defaults");
    static t_symbol *const overridden = gensym("createoverridenprototype");
    static t_symbol *const prototype_key = gensym("prototype");
    t_object *patcher = poundp->s_thing;
    t_object *patcher_defaults = nullptr;
    if (patcher)
        object_obex_lookup(patcher, defaults_key, &patcher_defaults);
    t_dictionary *source = nullptr;
    if (patcher_defaults)
        source = (t_dictionary *)object_method(patcher_defaults, overridden, c);
    bool free_source = source != nullptr;
    if (!source)
        source = (t_dictionary *)class_extra_lookup(c, prototype_key);
    if (!source)
        return ERR_NONE;
    DefaultsObjects defaults;
    if (patcher_defaults)
        defaults.add(patcher_defaults);
    if (auto instance = defaults_seam().getinstance)
        if (t_object *global = instance())
            defaults.add(global);
    t_symbol *classname = class_nameget(c);
    // Object values are cloned below, once it is known whether a default
    // stands in for them.
    const PresentKeys have(dst);
    // A class has a few dozen defaults at most: they are copied in room of
    // the call's own.
    RoomEntries<32> copies;
    copy_entries_into(copies, source, "", [&](t_symbol *key) { return !have.has(key); }, false);
    // Only the object defaults' answers are remembered: a patcher's own
    // defaults are asked each time.
    RememberedClass *remembered =
        defaults.count == 1 && !patcher_defaults ? remembered_class(defaults.objects[0], classname) : nullptr;
    for (size_t i = 0; i < copies.size(); i++) {
        CopiedEntry &e = copies[i];
        t_atom v;
        if (remembered ? remembered_default(*remembered, e.key, i, &v)
                       : find_default(defaults, classname, e.key, &v)) {
            if (e.value.a_type != ATOMTYPE_OBJECT)
                dict_release_value(&e.value);   // an inline copy, no longer wanted
            e.value = v;
        }
        if (e.value.a_type == ATOMTYPE_OBJECT)
            atom_setobj(&e.value, clone_value(e.value.a_w.w_obj, e.key, "dictionary_copyunique_defaults_cb"));
        e.flags = 0;
    }
    store_copies(dst, copies, true);
    if (free_source)
        object_free(source);
    return ERR_NONE;
}

// ---- text and boxes ----

t_dictionary *dictionary_fromtext(const char *text)
{
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, text);
    attr_args_dictionary(d, (short)(ac > 32767 ? 32767 : ac), av);
    if (av)
        sysmem_freeptr(av);
    return d;
}

t_dictionary *dictionary_vsprintf(const char *fmt, va_list args)
{
    char buf[k_workbuf];
    vsnprintf_zero(buf, sizeof buf, fmt ? fmt : "", args);
    return dictionary_fromtext(buf);
}

t_dictionary *dictionary_sprintf(const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    t_dictionary *d = dictionary_vsprintf(fmt, args);
    va_end(args);
    return d;
}

// The box text quoted as one value, its double quotes escaped; the text is
// cut where the work buffer would overflow.
static std::string quoted_box_text(const char *text)
{
    std::string out = "@zunclass newobj @text \"";
    for (const char *p = text; *p; p++) {
        size_t need = *p == '"' ? 2 : 1;
        if (out.size() + need + 2 > (size_t)k_workbuf)
            break;
        if (*p == '"')
            out += '\\';
        out += *p;
    }
    out += '"';
    return out;
}

t_dictionary *dictionary_fromboxtext(const char *text)
{
    if (!text)
        text = "";
    if (!strncmp(text, "newobj", 6)) {
        char buf[k_workbuf];
        snprintf_zero(buf, sizeof buf, "@zunclass %s", text);
        return dictionary_fromtext(buf);
    }
    return dictionary_fromtext(quoted_box_text(text).c_str());
}

t_object *newobject_fromdictionary(t_object *patcher, t_dictionary *d)
{
    if (!patcher || !d)
        return nullptr;
    t_atom arg;
    atom_setobj(&arg, d);
    t_atom result{};
    if (object_method_typed(patcher, gensym("newobject"), 1, &arg, &result) != ERR_NONE)
        return nullptr;
    return result.a_type == ATOMTYPE_OBJECT ? result.a_w.w_obj : nullptr;
}

// The patcher is handed the description inside an outer dictionary under "box".
static t_object *newobject_frombox(t_object *patcher, t_dictionary *box)
{
    if (!box)
        return nullptr;
    t_dictionary *outer = dictionary_new();
    if (!outer) {
        object_free(box);
        return nullptr;
    }
    dictionary_appenddictionary(outer, gensym("box"), (t_object *)box);
    t_object *made = newobject_fromdictionary(patcher, outer);
    object_free(outer);
    return made;
}

t_object *newobject_fromboxtext(t_object *patcher, const char *text)
{
    return newobject_frombox(patcher, dictionary_fromboxtext(text));
}

t_object *newobject_sprintf(t_object *patcher, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    t_dictionary *box = dictionary_vsprintf(fmt, args);
    va_end(args);
    return newobject_frombox(patcher, box);
}

// ---- applying and substituting ----

static t_symbol *attribute_style(t_object *attr)
{
    long ac = 0;
    t_atom *av = nullptr;
    t_symbol *style = nullptr;
    if (attr && object_attr_getvalueof(attr, gensym("style"), &ac, &av) == ERR_NONE && ac > 0)
        style = av[0].a_type == ATOMTYPE_SYMBOL ? av[0].a_w.w_sym : nullptr;
    if (av)
        sysmem_freeptr(av);
    return style;
}

static bool numeric(const t_atom *a)
{
    return a->a_type == ATOMTYPE_LONG || a->a_type == ATOMTYPE_FLOAT;
}

// Whether a value of another key can stand for the attribute's value.
static bool fits(long ac, const t_atom *av, long cac, const t_atom *cav, t_symbol *style)
{
    if (ac != cac)
        return false;
    if (cac == 1 && style == gensym("onoff"))
        return av[0].a_type == ATOMTYPE_LONG && av[0].a_w.w_long <= 1;
    if (cac == 4 && style == gensym("rgba")) {
        if (av[0].a_type != ATOMTYPE_FLOAT)
            return false;
        for (long i = 0; i < 4; i++)
            if (atom_getfloat(av + i) > 1.0)
                return false;
        return true;
    }
    for (long i = 0; i < ac; i++) {
        bool same = av[i].a_type == cav[i].a_type || (numeric(av + i) && numeric(cav + i));
        if (!same)
            return false;
    }
    return true;
}

t_err dictionary_applyattributes(t_dictionary *d, t_object *obj, t_symbol *attrname)
{
    if (!d || !obj || !attrname)
        return ERR_GENERIC;
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, attrname, &ac, &av) == ERR_NONE)
        return object_attr_setvalueof(obj, attrname, ac, av);
    t_symbol *style = attribute_style(object_attr_get(obj, attrname));
    long cac = 0;
    t_atom *cav = nullptr;
    object_attr_getvalueof(obj, attrname, &cac, &cav);
    long nkeys = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys(d, &nkeys, &keys);
    t_err err = ERR_GENERIC;
    for (long i = 0; i < nkeys; i++) {
        if (dictionary_getatoms(d, keys[i], &ac, &av) != ERR_NONE || !fits(ac, av, cac, cav, style))
            continue;
        err = object_attr_setvalueof(obj, attrname, ac, av);
        break;
    }
    dictionary_freekeys(d, nkeys, keys);
    if (cav)
        sysmem_freeptr(cav);
    return err;
}

static const char *atom_text(const t_atom *a)
{
    if (atomisstring(a)) {
        const char *t = string_getptr((t_string *)a->a_w.w_obj);
        return t ? t : "";
    }
    return atom_string(a);
}

static void string_to_symbol_keep(t_atom *a)
{
    if (atomisstring(a))
        atom_setsym(a, gensym(atom_text(a)));
}

long dictionary_replaceargs(t_dictionary *d, t_symbol *key, long argc, t_atom *argv, char marker, long keepnames,
                            long *oldargc, t_atom **oldargv)
{
    if (!d || !key)
        return 0;
    // The entry's own atoms are changed in place, under its lock.
    DictLock lock(*d->d_lock);
    DictSlot *slot = dictstore_find(d->d_store, key);
    dict_touch(d->d_store);
    if (!slot || !dict_materialize(&slot->value))
        return 0;
    long ac = 1;
    t_atom *av = &slot->value;
    if (atomisatomarray(av))
        atomarray_getatoms((t_atomarray *)av->a_w.w_obj, &ac, &av);
    auto *copy = (t_atom *)sysmem_newptr((ac > 0 ? ac : 1) * (long)sizeof(t_atom));
    if (!copy)
        return 0;
    memcpy(copy, av, (size_t)ac * sizeof(t_atom));
    bool changed = false;
    for (long i = 0; i < ac; i++) {
        if (!atom_replacearg(av + i, argc, argv, marker, keepnames, 1))
            continue;
        // The entry no longer holds the old string: the copy takes its text.
        if (atomisstring(copy + i)) {
            t_object *old = copy[i].a_w.w_obj;
            atom_setsym(copy + i, gensym(atom_text(copy + i)));
            object_free(old);
        }
        bool same = copy[i].a_type == ATOMTYPE_SYMBOL && copy[i].a_w.w_sym &&
                    !strcmp(atom_text(av + i), copy[i].a_w.w_sym->s_name);
        if (!same)
            changed = true;
    }
    if (changed)
        for (long i = 0; i < ac; i++)
            string_to_symbol_keep(copy + i);
    if (!changed || !oldargc || !oldargv) {
        sysmem_freeptr(copy);
        if (oldargc)
            *oldargc = 0;
        if (oldargv)
            *oldargv = nullptr;
        return changed ? 1 : 0;
    }
    *oldargc = ac;
    *oldargv = copy;
    return 1;
}
