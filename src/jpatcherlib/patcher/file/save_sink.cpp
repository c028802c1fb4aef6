// The places a saved box or cord puts its entries: a dictionary, or a record
// that the patcher file's writer writes straight away (save_sink_internal.h).
#include "jpatcherlib/patcher/file/save_sink_internal.h"

#include <cstring>

#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/jsonwriter.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/containers/object_attr_runtime.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

// Gathers the entries of a saved box or cord either in a dictionary or in flat arrays that are
// written out as JSON later. The shared helpers wrap a symbol, a long or an attribute's value in
// atoms and pass them to the sink's virtual methods, so the sink alone decides how they are
// stored. The record notes key, kind, start and count per entry, with the values in one atom array
// and one text buffer. write() walks those entries in order, and clear() must run before the next
// element's entries go in, or both elements would be written together.
void SaveSink::attribute(t_symbol *key, t_symbol *attrname, long frozen, t_object *o)
{
    t_object *attr = o ? object_attr_get(o, attrname) : nullptr;
    if (!attr)
        return;
    AttrValue v([&](long *ac, t_atom **av) {
        return frozen ? object_attr_getvalueof_frozen(o, attrname, 0, ac, av)
                      : object_attr_getvalueof(o, attrname, ac, av);
    });
    if (v.err)
        return;
    // An attribute of this class stays a list even when it holds one atom, so a one-element array
    // does not turn into a plain value. The reference flag leaves objects in the value with the
    // attribute's owner.
    static t_symbol *const array = gensym("attr_offset_array");
    if (v.ac == 1 && object_classname(attr) != array)
        atom(key, v.av, DICTIONARY_ENTRY_REFERENCE);
    else
        atoms(key, v.ac, v.av, DICTIONARY_ENTRY_REFERENCE);
}

void SaveSink::sym(t_symbol *key, t_symbol *value)
{
    t_atom a;
    atom_setsym(&a, value);
    atom(key, &a, 0);
}

void SaveSink::along(t_symbol *key, t_atom_long value)
{
    t_atom a;
    atom_setlong(&a, value);
    atom(key, &a, 0);
}

// ---- into a dictionary

void DictionarySink::atom(t_symbol *key, const t_atom *value, long flags)
{
    dictionary_appendatom_flags(m_d, key, value, flags);
}

void DictionarySink::atoms(t_symbol *key, long count, const t_atom *values, long flags)
{
    dictionary_appendatoms_flags(m_d, key, count, values, flags);
}

void DictionarySink::text(t_symbol *key, const char *text)
{
    dictionary_appendstring(m_d, key, text);
}

void DictionarySink::dictionary(t_symbol *key, t_dictionary *owned)
{
    dictionary_appenddictionary(m_d, key, (t_object *)owned);
}

void DictionarySink::attribute(t_symbol *key, t_symbol *attrname, long frozen, t_object *o)
{
    dictionary_appendattribute_frozen(m_d, key, attrname, frozen, o);
}

// ---- into a record

SaveRecord::Entry &SaveRecord::add(t_symbol *key, Kind kind)
{
    // A box saves a dozen keys or so, seldom one twice: a bit a key tells
    // when a scan is needed at all.
    const uint64_t bit = uint64_t(1) << (((uintptr_t)key >> 4) & 63);
    // A clear bit proves the key new; a set one may come from another key. Keys at 0x1010 and
    // 0x1410 both give bit 1, so the scan compares pointers. A replaced entry only loses its key:
    // its values stay, which keeps the later offsets right.
    if (m_keybits & bit) {
        for (Entry &e : m_entries)
            if (e.key == key)
                e.key = nullptr;
    }
    m_keybits |= bit;
    m_entries.push_back({key, kind, 0, 0});
    return m_entries.back();
}

// The flags cover the whole list. Objects noted here are freed by clear(), even when their entry
// has been replaced since.
void SaveRecord::own(const t_atom *values, long count, long flags)
{
    if (flags & (DICTIONARY_ENTRY_REFERENCE | DICTIONARY_ENTRY_DATA))
        return;
    for (long i = 0; i < count; i++)
        if (values[i].a_type == ATOMTYPE_OBJECT && values[i].a_w.w_obj)
            m_owned.push_back(values[i].a_w.w_obj);
}

void SaveRecord::atom(t_symbol *key, const t_atom *value, long flags)
{
    if (!key || !value)
        return;
    Entry &e = add(key, ATOM);
    e.first = m_atoms.size();
    e.count = 1;
    m_atoms.push_back(*value);
    own(value, 1, flags);
}

void SaveRecord::atoms(t_symbol *key, long count, const t_atom *values, long flags)
{
    if (!key || count < 0 || (count > 0 && !values))
        return;
    Entry &e = add(key, LIST);
    e.first = m_atoms.size();
    e.count = (size_t)count;
    m_atoms.insert(m_atoms.end(), values, values + count);
    own(values, count, flags);
}

void SaveRecord::text(t_symbol *key, const char *text)
{
    if (!key)
        return;
    Entry &e = add(key, TEXT);
    // Texts lie end to end with no terminator, so the count marks the end: "ab" then "cde" give 0,
    // 2 and 2, 3. A null text still makes an entry, of length 0.
    e.first = m_text.size();
    e.count = text ? strlen(text) : 0;
    m_text.append(text ? text : "", e.count);
}

void SaveRecord::dictionary(t_symbol *key, t_dictionary *owned)
{
    if (!owned)
        return;
    t_atom a;
    atom_setobj(&a, owned);
    // Flags of 0 make own() note the dictionary, so clear() frees it.
    atom(key, &a, 0);
}

void SaveRecord::write(JsonStream &out) const
{
    for (const Entry &e : m_entries) {
        if (!e.key)
            continue;
        out.key(e.key);
        switch (e.kind) {
        case ATOM: out.atom(&m_atoms[e.first]); break;
        case LIST: out.atoms((long)e.count, m_atoms.data() + e.first); break;
        case TEXT: out.text(m_text.data() + e.first, e.count); break;
        }
    }
}

void SaveRecord::clear()
{
    m_entries.clear();
    m_keybits = 0;
    m_atoms.clear();
    m_text.clear();
    std::vector<t_object *> owned;
    owned.swap(m_owned);
    for (t_object *o : owned)
        object_free(o);
}
