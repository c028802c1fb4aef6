// Object prototypes: saved boxes, each a patcher file holding one box of a
// class with its attributes, kept in one folder per class inside the folder
// "object-prototypes" on the search path. Start-up scans that folder once
// into a table from class names to their prototypes and takes it off the
// search path, so that prototype files are never found as abstractions; the
// calls below answer look-ups and rescan a class's folder. Without the
// folder every look-up answers "unknown". Prototypes are named by their file
// name without its patcher suffix; a name is unique within a class, a
// ".zunproto" file winning over another file of the same name. Main thread.
#pragma once

#include "core/kernel/base/types.h"

struct binbuf;
struct dictionary;
struct _jmenu;
struct _jcommand;

// The start-up step (once): the prototypes folder, the classes "protorec"
// and "protoxxx", the sink bound to "#XXX" that swallows the messages
// prototype files send there while they are read, and the table.
ZUN_EXTERN void prototype_init5(void);

// The class's folder; with create, one made inside the prototypes folder
// (with its record) when the class has none. 0 when there is none.
ZUN_EXTERN short prototype_getpath(t_symbol *classname, long create);
// Rescans the class's folder (made when missing).
ZUN_EXTERN void prototype_updatelist(t_symbol *classname);

// The number of the class's prototypes; 0 for a class without any.
ZUN_EXTERN long prototype_count(t_symbol *classname);
// 1 when the class has a prototype of that name, else 0.
ZUN_EXTERN long prototype_contains(t_symbol *classname, t_symbol *name);
// The class's folder and its prototypes' names as symbols, in list order,
// in a new atom array the caller frees (sysmem_freeptr); 0, or -1 for a
// class without prototypes.
ZUN_EXTERN long prototype_getlist(t_symbol *classname, short *path, long *count, t_atom **names);
// A new dictionary (the caller frees it) read from a ".zunproto" prototype:
// the reader's result; -1 with a null dictionary for any other prototype, or
// when there is none of that name. A null class looks in the first class of
// the table that has one of that name.
ZUN_EXTERN long prototype_getdictionary(t_symbol *classname, t_symbol *name, struct dictionary **d);
// A new message buffer (the caller frees it) read from the prototype's file:
// the reader's result; -1 (and no buffer) when there is no such prototype.
ZUN_EXTERN long prototype_getbinbuf(t_symbol *classname, t_symbol *name, struct binbuf **b);
// With a null name the class's folder; else the prototype's file name
// (MAX_FILENAME_CHARS) and folder. 0, or -1 when not found.
ZUN_EXTERN long prototype_pathlookup(t_symbol *classname, t_symbol *name, char *filename, short *path);
// Fills the command's menu with one item per prototype of the class, in
// list order; 0, or -1 for a class without prototypes.
ZUN_EXTERN long prototype_enumerate(t_symbol *classname, struct _jmenu *menu, struct _jcommand *command);
// The menu's item maker: the name of the prototype at the index of the list
// into text (MAX_FILENAME_CHARS), *object null; 1, or 0 past the end.
ZUN_EXTERN long prototype_build(long index, void *list, char *text, t_object **object);

// ---- Old-format patchers, whose boxes carried a selected flag. Every
// patcher here is a patcher of boxes whose selection belongs to its views,
// so no box carries the flag.
// The first box whose selected flag is set: null.
ZUN_EXTERN t_object *patcher_firstselected(t_object *patcher);
// The prototypes of the first selected box's class into the menu, or the
// command's items cleared when nothing is selected.
ZUN_EXTERN void patcher_listprototypes(t_object *patcher, struct _jmenu *menu, struct _jcommand *command);
// Posts the internal error "patcher_prototype: need to do"; 0.
ZUN_EXTERN long patcher_prototype(t_object *patcher);
// Kept for old callers: they do nothing (prototype_menulookup answers 0).
ZUN_EXTERN void prototype_init(void);
ZUN_EXTERN void prototype_setmenu(void);
ZUN_EXTERN void patcher_protomenu(t_object *patcher);
ZUN_EXTERN void prototype_menuitem(void);
ZUN_EXTERN void prototype_apply(void);
ZUN_EXTERN long prototype_menulookup(void);
