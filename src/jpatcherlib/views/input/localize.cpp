// Interface labels: the class table read from the interface elements file
// at start-up and the lookups of the find bar, the colour picker, data
// views and the names of undoable edits.
#include "jpatcherlib/views/input/localize.h"

#include <cstring>
#include <memory>
#include <unordered_map>

#include "core/files/paths/fileref.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

using t_elements = std::unordered_map<t_symbol *, t_symbol *>;
using t_classes = std::unordered_map<t_symbol *, t_elements>;

// The class table; absent until it is set up or a file is read.
std::unique_ptr<t_classes> &class_table()
{
    static std::unique_ptr<t_classes> table;
    return table;
}

// Frees a dictionary when it goes out of scope.
struct DictionaryHold {
    t_dictionary *d = nullptr;
    ~DictionaryHold()
    {
        if (d)
            object_free(d);
    }
};

bool is_dictionary(const t_atom &a)
{
    return a.a_type == ATOMTYPE_OBJECT && a.a_w.w_obj && object_classname(a.a_w.w_obj) == gensym("dictionary");
}

} // namespace

void localize_init(void)
{
    class_table().reset();
    short path = 0;
    if (path_sysnameinpath("interfaces", &path) != 0)
        return;
    class_table() = std::make_unique<t_classes>();
    localize_interface_fromfile("zunelements.json", path);
}

t_err localize_interface_fromfile(const char *name, short path)
{
    if (!name)
        return -1;
    char copy[512];
    strncpy(copy, name, sizeof copy - 1);
    copy[sizeof copy - 1] = 0;
    t_fileinfo info;
    if (path_fileinfo(copy, path, &info) != 0)
        return -1;
    return localize_interface_fromjsonfile(copy, path);
}

t_err localize_interface_fromjsonfile(const char *name, short path)
{
    DictionaryHold file;
    t_err err = dictionary_read(name, path, &file.d);
    if (err || !file.d)
        return err;
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(file.d, gensym("zunelements"), &ac, &av) != 0)
        return err;
    for (long i = 0; i < ac; i++)
        if (is_dictionary(av[i]))
            localize_class_fromdictionary((t_dictionary *)av[i].a_w.w_obj);
    return err;
}

void localize_class_fromdictionary(t_dictionary *d)
{
    t_symbol *name = nullptr;
    if (!d || dictionary_getsym(d, gensym("class"), &name) != 0)
        return;
    if (!class_table())
        class_table() = std::make_unique<t_classes>();
    t_elements &elements = (*class_table())[name];
    elements.clear();   // a later entry of the same class replaces the earlier
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, gensym("elements"), &ac, &av) != 0)
        return;
    for (long i = 0; i < ac; i++) {
        if (!is_dictionary(av[i]))
            continue;
        auto *entry = (t_dictionary *)av[i].a_w.w_obj;
        t_symbol *id = nullptr;
        t_symbol *label = nullptr;
        if (dictionary_getsym(entry, gensym("id"), &id) == 0 && dictionary_getsym(entry, gensym("label"), &label) == 0)
            elements[id] = label;
    }
}

t_err localize_lookupstring(t_symbol *classname, t_symbol *key, const char **result)
{
    const char *text = key ? key->s_name : "";
    t_err err = -1;
    if (const auto &table = class_table(); table && classname && key) {
        if (auto c = table->find(classname); c != table->end())
            if (auto e = c->second.find(key); e != c->second.end()) {
                text = e->second->s_name;
                err = 0;
            }
    }
    if (result)
        *result = text;
    return err;
}
