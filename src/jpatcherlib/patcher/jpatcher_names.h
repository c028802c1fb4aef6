// Finding boxes: by box id ("obj-%ld", unique in a patcher), by scripting
// name ("varname", unique in a patcher), by name path through subpatchers
// ("synth::env::attack") and by moniker (a small dictionary naming a box or a
// cord by ids, which outlives the box being made again). Also the logs that
// record renamings and new boxes while content is pasted, and patcher ids.
// Look-ups are indexed: building or pasting n boxes costs time linear in n.
// Main thread; look-ups return null for what matches nothing and never post.
#pragma once

#include "jpatcherlib/patcher/jpatcher.h"

// ---- Ids and names.
// A fresh box id: "obj-%ld" with the patcher's counter, skipping ids in use.
ZUN_EXTERN t_symbol *jpatcher_newobjid(t_jpatcher *x);
// The first box in box-list order with that id, or null.
ZUN_EXTERN struct _jbox *jpatcher_getboxfromid(t_jpatcher *x, t_symbol *id);
// A fresh patcher id, "pat-%ld" from a process-wide counter.
ZUN_EXTERN t_symbol *jpatcher_newpatcherid(void);
// The counter's next number, taken without making its id: a patcher's id
// becomes a symbol (which lives as long as the process) only when asked for.
ZUN_EXTERN long jpatcher_newpatchernumber(void);
// The box of that scripting name, or null.
ZUN_EXTERN struct _jbox *jpatcher_getnamedbox(t_jpatcher *x, t_symbol *name);
// The name when no box bears it, else the first free "%s[%d]" (1, 2, 3...).
ZUN_EXTERN t_symbol *jpatcher_uniqueboxname(t_jpatcher *x, t_symbol *name);
// Gives the box exactly that name (a box that bears it loses its name).
ZUN_EXTERN void jpatcher_forceboxname(t_jpatcher *x, struct _jbox *b, t_symbol *name);
// Takes the box's scripting name away.
ZUN_EXTERN void jpatcher_deleteboxname(t_jpatcher *x, struct _jbox *b);
// The box that holds the object (its extension's "#B"), or null.
ZUN_EXTERN struct _jbox *jpatcher_getjboxfromobj(t_jpatcher *x, t_object *o);
// The keys of the box-name table in a new array the caller frees with
// sysmem_freeptr (0 and null when none); -1 for null outputs.
ZUN_EXTERN t_err jpatcher_getboxnames(t_jpatcher *x, long *count, t_symbol ***names);

// ---- Logs (not nested: a second begin keeps the active log).
ZUN_EXTERN t_err jpatcher_beginlognamechanges(t_jpatcher *x);
// Records old -> new while a log is active.
ZUN_EXTERN void jpatcher_appendnamechange(t_jpatcher *x, t_symbol *oldname, t_symbol *newname);
// The symbol recorded for s in the active log, or s itself.
ZUN_EXTERN t_symbol *jpatcher_getnamechange(t_jpatcher *x, t_symbol *s);
ZUN_EXTERN t_err jpatcher_endlognamechanges(t_jpatcher *x);
ZUN_EXTERN t_err jpatcher_beginlognewobjects(t_jpatcher *x);
// Appends the box unless it is already the log's last entry.
ZUN_EXTERN void jpatcher_appendnewobject(t_jpatcher *x, struct _jbox *b);
// The logged boxes as object atoms in a new array the caller frees; -1
// (count 0, null) without a log, for an empty one or without memory.
ZUN_EXTERN t_err jpatcher_getnewobjects(t_jpatcher *x, long *count, t_atom **boxes);
ZUN_EXTERN long jpatcher_getnewobjectssize(t_jpatcher *x);
ZUN_EXTERN void jpatcher_endlognewobjects(t_jpatcher *x);

// ---- Monikers and box atoms.
// A new read-only moniker dictionary (the caller frees it) for a cord, a box,
// or the object inside a box; null for what lies in no box.
ZUN_EXTERN struct dictionary *jpatcher_monikerforobject(t_jpatcher *x, t_object *o);
// What a moniker names (an object that is no dictionary is itself), or null.
ZUN_EXTERN t_object *jpatcher_objectformoniker(t_jpatcher *x, t_object *moniker);
// A symbol atom is a box id, an object atom a moniker or the box itself.
ZUN_EXTERN t_object *jpatcher_boxfromatom(t_jpatcher *x, const t_atom *a);
// The first cord in cord-list order joining exactly these ports, or null.
ZUN_EXTERN struct _jpatchline *jpatcher_getpatchline(t_jpatcher *x, struct _jbox *src, long outletnum,
                                                    struct _jbox *dst, long inletnum);
// The same for the boxes that hold the two objects.
ZUN_EXTERN struct _jpatchline *jpatcher_linefromobjects(t_jpatcher *x, t_object *src, t_object *dst,
                                                       long outletnum, long inletnum);

// ---- Name paths: scripting names (or box ids) joined by runs of ':'.
// Splits a name into a new null-terminated array of components; returns the
// count. Free it with jpatcher_namepath_symarray_free.
ZUN_EXTERN long jpatcher_namepath_symarray_new(t_symbol *name, t_symbol ***components);
ZUN_EXTERN void jpatcher_namepath_symarray_free(t_symbol **components);
// The box a name or path designates, or null; *attr may receive a trailing
// attribute name, *found (the _ex form) the patcher the box was found in.
ZUN_EXTERN struct _jbox *jpatcher_resolvebox(t_jpatcher *x, t_symbol *name, t_symbol **attr);
ZUN_EXTERN struct _jbox *jpatcher_resolvebox_ex(t_jpatcher *x, t_symbol *name, t_symbol **attr,
                                               t_jpatcher **found);
// The object of that box, or null.
ZUN_EXTERN t_object *jpatcher_resolveobj(t_jpatcher *x, t_symbol *name, t_symbol **attr);
// The patcher a name designates (a box's subpatcher, a "parent", a global
// name), or null.
ZUN_EXTERN t_jpatcher *jpatcher_resolvepatcher(t_jpatcher *x, t_symbol *name);
// By box id, or a path of box ids through subpatchers.
ZUN_EXTERN struct _jbox *jpatcher_resolvebox_boxpath(t_jpatcher *x, t_symbol *path);
ZUN_EXTERN t_object *jpatcher_resolveobj_boxpath(t_jpatcher *x, t_symbol *path);
// The walkers behind them, over a component array.
ZUN_EXTERN struct _jbox *jpatcher_resolvebox_symarray(t_jpatcher *x, t_symbol **components, t_symbol **attr);
ZUN_EXTERN struct _jbox *jpatcher_resolvebox_symarray_ex(t_jpatcher *x, t_symbol **components, t_symbol **attr,
                                                        t_jpatcher **found);
// One component, with an instance suffix ".N" of a "poly~" box; *sub gets
// that instance's patcher.
ZUN_EXTERN struct _jbox *jpatcher_getnamedbox_ex(t_jpatcher *x, t_symbol *name, t_jpatcher **sub);
ZUN_EXTERN struct _jbox *jpatcher_getboxfromid_ex(t_jpatcher *x, t_symbol *id, t_jpatcher **sub);
// The patcher a box leads into (its object when that is a patcher, the first
// instance of a "poly~"), or null.
ZUN_EXTERN t_jpatcher *jpatcher_subpatcherfrombox(struct _jbox *b);
// The ids from the top patcher down to the box, joined by "::".
ZUN_EXTERN t_symbol *jbox_get_boxpath(struct _jbox *b);
