// What the edit controller's files share: its message names, transactions
// held open for the length of a command, the recording of one command, and
// box lists resolved in the controller's patcher. Not offered to plug-ins;
// may change.
#pragma once

#include <vector>

#include "core/kernel/messages/atom.h"
#include "jpatcherlib/patcher/edit/jpatchercontroller.h"

struct _jbox;
struct _jpatchline;

// Names the controller sends, records and answers, interned once.
struct JpcSyms {
    t_symbol *patching_rect, *presentation_rect, *presentation, *locked, *selectedboxes, *selectedlines;
    t_symbol *newobjects, *removeobjects, *newlines, *removelines, *setboxrect, *setzorder, *setattr;
    t_symbol *setpatcherattr, *entertext, *moveboxes, *sizeboxes, *restoredependencies, *adddependency;
    t_symbol *removedependency, *setdependency, *midpoints, *background, *hidden, *ignoreclick;
    t_symbol *bfixwidth, *getptr, *settext, *enter, *box, *patchline, *orderbefore, *orderfront, *id;
    t_symbol *jpatchline, *empty, *getvisiblecanvasrect, *scrollviewtoshow, *begineditbox, *remove;
    t_symbol *replace, *fromdictionary, *fromdictionary_compress, *todictionary, *tobinbuf, *clipboard;
    t_symbol *nobox, *newobj, *message, *comment, *patcher, *boxes, *lines;
};
const JpcSyms &jpc_syms();

// An open transaction, closed when the holder goes out of scope, on every
// path. result() is the close's result once closed.
class JpcTransaction {
public:
    JpcTransaction(t_jpatchercontroller *x, t_symbol *key, int how);   // how: one of the kinds below
    JpcTransaction(t_jpatchercontroller *x, const char *literal);
    ~JpcTransaction() { close(); }
    JpcTransaction(const JpcTransaction &) = delete;
    JpcTransaction &operator=(const JpcTransaction &) = delete;
    t_err close();
    t_jundo_commandgroup *group() const { return m_group; }
    bool open() const { return m_open; }

    enum { COMMAND = 0, LOCALIZED = 1 };

private:
    t_jpatchercontroller *m_x;
    t_jundo_commandgroup *m_group = nullptr;
    bool m_open = false;
    t_err m_result = 0;
};

// The name a transaction gets from an interface command or a localised key.
const char *jpc_commandname(t_symbol *command);
const char *jpc_localizedname(t_symbol *key);

// Inserts a command with copies of the atoms in front of the group's items
// (the command takes over objects in them). -1 when either is missing.
t_err jpc_record(t_jundo_commandgroup *group, const char *name, t_symbol *message, long argc, t_atom *argv);
// Inserts a whole item (command or group) in front of the group's items.
t_err jpc_record_item(t_jundo_commandgroup *group, t_object *item);

// The boxes and cords a box list names, skipping atoms that name nothing.
std::vector<t_object *> jpc_resolve(t_jpatchercontroller *x, long argc, const t_atom *argv);
// Only the boxes (or only the cords) among them.
std::vector<struct _jbox *> jpc_boxes(t_jpatchercontroller *x, long argc, const t_atom *argv);
std::vector<struct _jpatchline *> jpc_cords(t_jpatchercontroller *x, long argc, const t_atom *argv);
bool jpc_iscord(t_object *o);
// The atom a recorded command names the box or cord by: a box's id, else an
// object atom holding a new moniker (a null object when it lies in no patcher).
t_atom jpc_moniker_atom(t_jpatchercontroller *x, t_object *o);
// Object atoms of the items.
template <typename T> std::vector<t_atom> jpc_atoms(const std::vector<T *> &items)
{
    std::vector<t_atom> out(items.size());
    for (size_t i = 0; i < items.size(); i++) {
        out[i] = t_atom{};
        atom_setobj(&out[i], (void *)items[i]);
    }
    return out;
}
// The rectangle a view shows: "presentation_rect" in presentation mode, else "patching_rect".
t_symbol *jpc_viewrect(t_object *view);
// Whether the undo object is replaying a step (inside undo or redo).
bool jpc_replaying(t_jpatchercontroller *x);
// Whether the object answers the attribute (so that setting it posts nothing).
bool jpc_hasattr(t_object *o, t_symbol *attr);

// The message handlers of the commands on existing boxes and of the
// creating commands, added to the class by their files.
void jpatchercontroller_commands_addto(t_class *c);
void jpatchercontroller_create_addto(t_class *c);
