// Scripting: the patcher message "script", with which a patch builds and
// changes its own patcher by scripting name (box attribute "varname"):
// making boxes, connecting and disconnecting them, moving, sizing, hiding,
// restacking, deleting and replacing them, and sending them messages. The
// objects that control their patcher forward "script" to it. Scripted
// changes go around the edit controller: they are not undoable. Also the
// patcher messages "hidden" and "disconnect" that scripted creation uses.
// Main thread.
#pragma once

#include "jpatcherlib/patcher/jpatcher.h"

struct _jbox;
struct atombuf;

// Message "script" subcommand arguments...: see the file's paragraph. A
// subcommand whose arguments do not fit its pattern, or that names no box,
// does nothing and posts nothing.
ZUN_EXTERN void jpatcher_script(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv);
// Message "hidden" message arguments...: sends the patcher the message while
// new boxes and cords are made hidden, then restores the setting. Nothing
// without a message symbol.
ZUN_EXTERN void jpatcher_hidden(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv);
// Message "disconnect" source outlet destination inlet (box, long, box,
// long): frees the first cord with exactly those ends; 0, or -1 when there
// is none or while the message debugger holds a traced message.
ZUN_EXTERN t_err jpatcher_disconnect(t_jpatcher *x, t_symbol *s, long argc, t_atom *argv);

// 1 when there are at least mincount atoms and the first ntypes atoms have
// exactly the listed types (ATOMTYPE_LONG, _FLOAT, _SYMBOL: a long never
// passes for a float nor a float for a long), else 0.
ZUN_EXTERN long jpatcher_script_validate_args(long argc, const t_atom *argv, long mincount, long ntypes,
                                              const short *types);
// Sends the atoms to the object: one long as "int", one float as "float",
// several starting with a number as "list", a symbol as the message name
// with the rest as its arguments. Nothing for no atoms or another first atom.
ZUN_EXTERN void jpatcher_sendmessage(t_object *target, long argc, t_atom *argv);
// The same to the object of the box of that scripting name (the box itself
// when it holds none), or to the box itself; nothing when no box bears it.
ZUN_EXTERN void jpatcher_sendobj(t_jpatcher *x, t_symbol *name, long argc, t_atom *argv);
ZUN_EXTERN void jpatcher_sendbox(t_jpatcher *x, t_symbol *name, long argc, t_atom *argv);
// Gives the name to the first box of this patcher (not its subpatchers)
// whose object's class is the first atom and whose box text is exactly the
// atoms; the box, or null.
ZUN_EXTERN struct _jbox *jpatcher_classintobox(t_jpatcher *x, t_symbol *name, long argc, t_atom *argv);
// Gives the name to the n-th box (from 1, box-list order) whose object is of
// the class; the box, or null (also for n below 1).
ZUN_EXTERN struct _jbox *jpatcher_nthintobox(t_jpatcher *x, t_symbol *name, t_symbol *classname, long n);
// 1 when the box text holds exactly as many atoms, each of the same type and
// value; 0 otherwise and for a null text.
ZUN_EXTERN long jpatcher_atombuf_match(const struct atombuf *text, long argc, const t_atom *argv);
