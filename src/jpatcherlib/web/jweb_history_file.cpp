// History files: the history folder ($XDG_DATA_HOME/Zun/Tandrel), choosing a
// file by list name, plain file name or dialog, and writing and reading the
// list as an XML document. Names given by message are plain file names in
// the history folder: nothing they hold can lead outside it.
#include "jpatcherlib/web/jweb_history.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "core/files/io/filedialog.h"
#include "core/files/paths/path.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/xml/xmltree.h"
#include "core/xml/xmltree_io.h"

namespace {

// Serves as both the type list and the returned type in the dialogs below, so they are asked for
// text files.
constexpr t_fourcc k_text_type = 0x54455854;   // 'TEXT'

// Empty text fails on the first test, and any slash fails on the second, so "old/list.xml" is
// refused while "list.xml" and "..list" pass.
bool plain_file_name(const char *name)
{
    return *name && !strchr(name, '/') && strcmp(name, "..") && strcmp(name, ".");
}

// The chosen file's absolute path name; false when nothing is to be done.
bool choose_file(t_jweb_history_state *x, long ac, t_atom *av, bool saving, std::string &out)
{
    // This starting name reaches the save dialog when no symbol was given; the dialogs and the
    // named branch both leave their result in name and path.
    char name[MAX_PATH_CHARS] = "jweb_history.xml";
    short path = 0;
    // A first argument that is not a symbol, such as a number, counts as none and brings up the
    // dialog.
    if (ac > 0 && av && av->a_type == ATOMTYPE_SYMBOL) {
        const char *given = av->a_w.w_sym->s_name;
        if (!strcmp(given, "_documentation"))
            given = "jweb_documentation_history.xml";
        else if (!strcmp(given, "_default"))
            given = "jweb_history.xml";
        // Tested after the two list names are replaced, so every given name passes the same check
        // before it meets the folder.
        if (!plain_file_name(given)) {
            object_error(x->owner, "%s is not a file name in the history folder", given);
            return false;
        }
        // 0 is the failure value here, not a usable folder.
        if (!(path = jweb_history_getpath()))
            return false;
        snprintf(name, sizeof name, "%s", given);
        char probe[MAX_PATH_CHARS];
        // Only reading looks for the file: one about to be written need not exist yet.
        if (!saving && path_topathname(path, name, probe) != 0)
            object_error(x->owner, "could not find specified history file");
    } else {
        t_fourcc type = k_text_type;
        short cancelled = saving ? saveasdialog_extended(name, &path, &type, &type, 1)
                                 : open_dialog(name, &path, &type, &type, 1);
        if (cancelled)
            return false;
    }
    char full[MAX_PATH_CHARS];
    // Joins folder and name for both branches, so callers get one absolute name whatever its
    // source.
    path_topotentialname(path, name, full, 0);
    out = full;
    return true;
}

// The caller owns the document and ends it with object_free; on null the error has already been
// posted.
t_xmltree_document *new_document(t_jweb_history_state *x)
{
    t_xmltree_document *d = xmltree_document_new();
    if (!d)
        object_error(x->owner, "could not create new XML document");
    return d;
}

// When the attribute cannot be made it is left out, and attribute_text later reads it as empty
// text.
void set_text_attribute(t_xmltree_document *d, t_xmltree_element *e, const char *name, t_symbol *value)
{
    t_xmltree_attribute *a = xmltree_document_createattribute(d, gensym(name));
    if (!a)
        return;
    xmltree_node_setnodevalasstring(&a->node, value->s_name);
    xmltree_element_setattributenode(e, a);
}

// Called by linklist_funall for each entry. The single context pointer is the root element,
// through which the owning document is reached as well.
void append_entry(void *item, void *context)
{
    auto *e = (t_jweb_history *)item;
    auto *root = (t_xmltree_element *)context;
    t_xmltree_document *d = root->node.ownerdocument;
    t_xmltree_element *el = xmltree_document_createelement(d, gensym("history_entry"));
    if (!el)
        return;
    set_text_attribute(d, el, "url", e->url);
    set_text_attribute(d, el, "title", e->title);
    xmltree_element_setattribute_long(el, gensym("views"), e->views);
    // Stored as a signed 32-bit number: 3,800,000,000 is written as -494,967,296, and the cast to
    // uint32_t in read_entry gives 3,800,000,000 again.
    xmltree_element_setattribute_long(el, gensym("last_access"), (t_atom_long)(int32_t)e->last_access);
    xmltree_node_appendchild(&root->node, &el->node);
}

// A missing attribute and an empty one both give "". The node's text arrives in a buffer that is
// copied and then freed here.
std::string attribute_text(t_xmltree_element *e, const char *name)
{
    t_xmltree_attribute *a = xmltree_element_getattributenode(e, gensym(name));
    if (!a)
        return "";
    char *s = nullptr;
    long size = 0;
    xmltree_node_getnodevalasstring(&a->node, &size, &s);
    std::string out = s ? s : "";
    sysmem_freeptr(s);
    return out;
}

void read_entry(void *item, void *state)
{
    auto *x = (t_jweb_history_state *)state;
    auto *el = (t_xmltree_element *)item;
    std::string title = attribute_text(el, "title");
    t_jweb_history *e = jweb_history_add(x, attribute_text(el, "url").c_str(), gensym(title.c_str()));
    if (!e)
        return;   // an entry without an address records nothing
    // Adding counts as a visit in its own right, so the saved count and time are put in
    // afterwards; set earlier, they would be overwritten. An address already in the list takes the
    // file's values.
    e->views = (int32_t)xmltree_element_getattribute_long(el, gensym("views"));
    e->last_access = (uint32_t)xmltree_element_getattribute_long(el, gensym("last_access"));
}

} // namespace

short jweb_history_getpath(void)
{
    const char *data = getenv("XDG_DATA_HOME");
    const char *home = getenv("HOME");
    // With XDG_DATA_HOME at /data the result is /data/Zun/Tandrel; unset or empty, it falls back
    // to .local/share/Zun/Tandrel under HOME.
    std::string support = data && *data ? std::string(data) + "/Zun"
                                        : std::string(home ? home : "") + "/.local/share/Zun";
    std::string folder = support + "/Tandrel";
    // mkdir makes one level at a time, so Zun has to come before Tandrel. A folder that already
    // exists counts as success.
    if (mkdir(support.c_str(), 0755) != 0 && errno != EEXIST) {
        zun::error("jweb: error %d locating user-domain Application Support folder", errno);
        return 0;
    }
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        zun::error("jweb: error %d path_createfolder looking for or creating user-domain Tandrel folder", errno);
        return 0;
    }
    short path = 0;
    char name[MAX_FILENAME_CHARS];
    if (path_frompathname(folder.c_str(), &path, name) != 0)
        return 0;
    return path;
}

void jweb_history_write(t_jweb_history_state *x, t_symbol *s, long ac, t_atom *av)
{
    std::string file;
    // The list is tested before choose_file, so no dialog opens when there is no list to save.
    if (!x || !x->list || !choose_file(x, ac, av, true, file))
        return;
    t_xmltree_document *d = new_document(x);
    if (!d)
        return;
    xmltree_document_createheader(d, gensym("utf-8"));
    t_xmltree_element *root = xmltree_document_createelement(d, gensym("jweb_history"));
    if (root) {
        xmltree_node_appendchild(&d->node, &root->node);
        // Entries are written in list order, as children of the one root element.
        linklist_funall(x->list, append_entry, root);
    }
    t_atom a;
    // The absolute name goes in as the single argument, so the file chosen above is the one
    // written.
    atom_setsym(&a, gensym(file.c_str()));
    xmltree_document_write(d, nullptr, 1, &a);
    object_free(d);
}

void jweb_history_read(t_jweb_history_state *x, t_symbol *s, long ac, t_atom *av)
{
    std::string file;
    if (!x || !x->list || !choose_file(x, ac, av, false, file))
        return;
    t_xmltree_document *d = new_document(x);
    if (!d)
        return;
    t_atom a;
    atom_setsym(&a, gensym(file.c_str()));
    if (xmltree_document_read(d, nullptr, 1, &a) != 0) {
        object_error(x->owner, "error reading document '%s'", file.c_str());
    } else if (t_linklist *roots = xmltree_document_getelementsbytagname(d, gensym("jweb_history"))) {
        // Only the presence of a root element matters: a null result marks a file of another kind,
        // and the list itself is freed unused.
        object_free(roots);
        if (t_linklist *entries = xmltree_document_getelementsbytagname(d, gensym("history_entry"))) {
            // Entries are merged into the present list, which is not emptied first.
            linklist_funall(entries, read_entry, x);
            object_free(entries);
        }
        // Each entry gets its saved time only after it was added, so sorting has to wait until all
        // are read.
        jweb_history_sort(x);
    } else {
        object_error(x->owner, "not a jweb_history file");
    }
    object_free(d);
}
