// Not offered to plug-ins and may change: where a box or cord puts the
// entries it saves. Copying and undo records give it a dictionary; a file's
// text gives it a record that is written as JSON at once, with the bytes the
// dictionary would have been written with, so that a box of a built-in class
// never builds a dictionary on its way into a file. Main thread.
#pragma once

#include <string>
#include <vector>

#include "core/kernel/base/types.h"

struct dictionary;
class JsonStream;

// The entries of one box or cord in order. A key given again replaces its
// entry by a new last one, as a dictionary's append does.
class SaveSink {
public:
    virtual ~SaveSink() = default;
    // One value; with DICTIONARY_ENTRY_REFERENCE in flags an object in it
    // stays its owner's, else the sink owns it.
    virtual void atom(t_symbol *key, const t_atom *value, long flags) = 0;
    // A list (also of one atom or none), owning its objects as above.
    virtual void atoms(t_symbol *key, long count, const t_atom *values, long flags) = 0;
    // A string, copied.
    virtual void text(t_symbol *key, const char *text) = 0;
    // A dictionary the sink takes.
    virtual void dictionary(t_symbol *key, struct dictionary *owned) = 0;
    // The attribute's value, as dictionary_appendattribute_frozen puts it.
    virtual void attribute(t_symbol *key, t_symbol *attrname, long frozen, t_object *o);

    void sym(t_symbol *key, t_symbol *value);
    void along(t_symbol *key, t_atom_long value);
};

// Appends to a dictionary.
class DictionarySink final : public SaveSink {
public:
    explicit DictionarySink(struct dictionary *d) : m_d(d) {}
    void atom(t_symbol *key, const t_atom *value, long flags) override;
    void atoms(t_symbol *key, long count, const t_atom *values, long flags) override;
    void text(t_symbol *key, const char *text) override;
    void dictionary(t_symbol *key, struct dictionary *owned) override;
    void attribute(t_symbol *key, t_symbol *attrname, long frozen, t_object *o) override;

private:
    struct dictionary *m_d;
};

// Records entries to be written as one JSON object's entries. Kept from one
// element to the next: once grown it allocates nothing more.
class SaveRecord final : public SaveSink {
public:
    SaveRecord() = default;
    SaveRecord(const SaveRecord &) = delete;
    SaveRecord &operator=(const SaveRecord &) = delete;
    ~SaveRecord() override { clear(); }

    void atom(t_symbol *key, const t_atom *value, long flags) override;
    void atoms(t_symbol *key, long count, const t_atom *values, long flags) override;
    void text(t_symbol *key, const char *text) override;
    void dictionary(t_symbol *key, struct dictionary *owned) override;

    // Writes the live entries, each as key and value.
    void write(JsonStream &out) const;
    // Forgets the entries and frees what the record owns.
    void clear();

private:
    enum Kind : uint8_t { ATOM, LIST, TEXT };
    struct Entry {
        t_symbol *key;        // null once replaced
        Kind kind;
        size_t first;         // in m_atoms (ATOM, LIST) or m_text (TEXT)
        size_t count;
    };
    Entry &add(t_symbol *key, Kind kind);
    void own(const t_atom *values, long count, long flags);

    std::vector<Entry> m_entries;
    uint64_t m_keybits = 0;   // a bit for each key's hash: set when it may be here
    std::vector<t_atom> m_atoms;
    std::string m_text;
    std::vector<t_object *> m_owned;
};

struct _jbox;
struct _jpatchline;
struct _jnewobj;

// ---- The savers that write into a sink.
// A box's entries as jbox_appendtodictionary makes them, its class's
// "jsave" included; false, with nothing written, when the box's class saves
// itself some other way (its own "appendtodictionary" or "jsave", or an
// object box whose object saves through a dictionary), which a dictionary
// must then take.
bool jbox_savestraight(struct _jbox *b, SaveSink &sink);
// A cord's entries, as jpatchline_appendtodictionary makes them.
void jpatchline_save(struct _jpatchline *l, SaveSink &sink);
// True when an object box's "jsave" adds nothing but its object's saved and
// frozen attributes, which jnewobj_saveattributes then writes.
bool jnewobj_savesstraight(struct _jnewobj *x);
void jnewobj_saveattributes(struct _jnewobj *x, SaveSink &sink);
