// The built-in clues: the table of class name -> element id -> heading and
// text, read from the clues file of the "interfaces" folder when the class
// registers, and the look-ups of the clue window and of the commands.
#include "jpatcherlib/views/clue/jclue.h"
#include "jpatcherlib/views/clue/jclue_internal.h"
#include "jpatcherlib/views/clue/jclue_runtime.h"

#include <cstring>
#include <unordered_map>

#include "core/files/paths/fileref.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Turns a parsed clues document into a two-level hash table and answers look-ups from it.
// jclue_readcluesfile parses the file and hands the dictionary to jclue_readclues, which passes
// class entries to read_class; both readers empty the table first, so a failed read leaves no
// older clues behind. Names and texts are stored as symbols, so keys compare by pointer and
// nothing points into the dictionary once it is freed. Look-ups go through find, on which
// jclue_getmessage and then jclue_writemessage build.
struct Clue {
    t_symbol *heading;
    t_symbol *text;
};
using t_elements = std::unordered_map<t_symbol *, Clue>;
using t_classes = std::unordered_map<t_symbol *, t_elements>;

t_classes &clue_table()
{
    static t_classes table;
    return table;
}

// The atom's type is tested before its object pointer is read, and the class name before callers
// cast to t_dictionary; an atom holding a number gives false and is skipped.
bool is_dictionary(const t_atom &a)
{
    return a.a_type == ATOMTYPE_OBJECT && a.a_w.w_obj && object_classname(a.a_w.w_obj) == gensym("dictionary");
}

// A text entry as a symbol (a string object's text too); the empty symbol
// when missing or of another kind.
t_symbol *text_entry(t_dictionary *d, const char *key)
{
    t_symbol *s = nullptr;
    if (dictionary_getsym(d, gensym(key), &s) == 0 && s)
        return s;
    const char *text = nullptr;
    if (dictionary_getstring(d, gensym(key), &text) == 0 && text)
        return gensym(text);
    return gensym("");
}

void read_class(t_dictionary *d)
{
    t_symbol *name = nullptr;
    if (dictionary_getsym(d, gensym("class"), &name) != 0 || !name)
        return;
    t_elements elements;
    long ac = 0;
    t_atom *av = nullptr;
    // A class without an "elements" array still gets an entry, an empty one, and counts in
    // jclue_cluecount.
    if (dictionary_getatoms(d, gensym("elements"), &ac, &av) == 0)
        for (long i = 0; i < ac; i++) {
            if (!is_dictionary(av[i]))
                continue;
            auto *entry = (t_dictionary *)av[i].a_w.w_obj;
            t_symbol *id = nullptr;
            if (dictionary_getsym(entry, gensym("id"), &id) != 0 || !id)
                continue;
            // Of two elements with the same id in one class, the later one wins.
            elements[id] = {text_entry(entry, "head"), text_entry(entry, "text")};
        }
    // A class listed again replaces what its earlier entry gave.
    clue_table()[name] = std::move(elements);
}

// Null for a null argument, an unknown class or an unknown element. The pointer leads into the
// table, so it holds only until the next read clears it.
const Clue *find(t_symbol *classname, t_symbol *element)
{
    const t_classes &table = clue_table();
    auto c = classname ? table.find(classname) : table.end();
    if (c == table.end() || !element)
        return nullptr;
    auto e = c->second.find(element);
    return e == c->second.end() ? nullptr : &e->second;
}

} // namespace

void jclue_readclues(t_dictionary *clues)
{
    clue_table().clear();
    long ac = 0;
    t_atom *av = nullptr;
    if (!clues || dictionary_getatoms(clues, gensym("clues"), &ac, &av) != 0)
        return;
    for (long i = 0; i < ac; i++)
        if (is_dictionary(av[i]))
            read_class((t_dictionary *)av[i].a_w.w_obj);
}

t_err jclue_readcluesfile(const char *name, short path)
{
    clue_table().clear();
    if (!name)
        return -1;
    char copy[512];
    // strncpy writes no terminator when the name fills the room, so the last byte is set by hand;
    // a longer name is cut to 511 characters.
    strncpy(copy, name, sizeof copy - 1);
    copy[sizeof copy - 1] = 0;
    t_fileinfo info;
    if (path_fileinfo(copy, path, &info) != 0)
        return -1;
    t_dictionary *d = nullptr;
    t_err err = dictionary_read(copy, path, &d);
    // The test is on the dictionary and not on err, so whatever the reader made is used and
    // released, while err still goes back to the caller.
    if (d) {
        jclue_readclues(d);
        object_free(d);
    }
    return err;
}

long jclue_cluecount(void)
{
    return (long)clue_table().size();
}

long jclue_getmessage(t_symbol *classname, t_symbol *element, const char **heading, const char **text)
{
    const Clue *clue = find(classname, element);
    if (!clue)
        return -1;
    if (heading)
        *heading = clue->heading->s_name;
    if (text)
        *text = clue->text->s_name;
    return 0;
}

void jclue_writemessage(t_symbol *classname, t_symbol *element)
{
    const char *heading = nullptr, *text = nullptr;
    if (jclue_getmessage(classname, element, &heading, &text) == 0 && heading && text)
        jclue_writetext(0, heading, text);
}
