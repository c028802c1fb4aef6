// The undo object of an edit controller and its two item classes: a command
// is one recorded message with its own copy of its atoms, a command group is
// a named ordered list of commands and groups. The undo object keeps an undo
// stack and a redo stack of groups (their front item is the most recent) and
// moves steps between them; each step carries the serial number of the
// document state it leads back to. A command group is also a plain message
// queue: append messages, then execute them in order. Main thread only.
#pragma once

#include "core/kernel/base/types.h"

struct linklist;
struct dictionary;

// One recorded message, class "jundo_command" in "nobox".
typedef struct _jundo_command {
    t_object c_ob;
    char *c_name;          // own copy of an informational name, or null
    t_symbol *c_message;   // sent to the target on execution
    long c_argc;           // number of arguments
    t_atom *c_argv;        // own copy of the arguments (owns objects in object atoms), or null
    t_atom_long c_serial;  // attribute "serialnumber"
} t_jundo_command;

// A named ordered group of commands and nested groups, class
// "jundo_commandgroup" in "nobox". The list owns its items.
typedef struct _jundo_commandgroup {
    t_object g_ob;
    char *g_name;                // own copy of the name (a step's name as menus show it), or null
    struct linklist *g_items;   // commands and groups, front item executed first
    t_atom_long g_serial;        // attribute "serialnumber"
} t_jundo_commandgroup;

// The stack new steps go to: 0 the undo stack, 1 the redo stack.
typedef long t_jundo_context;

// The undo object of one controller, class "jundo" in "nobox".
typedef struct _jundo {
    t_object u_ob;
    t_object *u_owner;                  // receives the commands' messages
    t_jundo_commandgroup *u_undostack;  // "undostack": front item is the latest step
    t_jundo_commandgroup *u_redostack;  // "redostack": front item is the next step to redo
    t_jundo_context u_context;          // where the owner's new steps go
    long u_insideredo;                  // 1 while a redo runs
    long u_insideundo;                  // 1 while an undo runs
    t_atom_long u_nextserial;           // serial number of the next fresh step, from 1
} t_jundo;

// A callback and its user value carried through a recursive walk.
typedef struct _jundo_commandgroup_funall_data {
    long (*fun)(t_object *item, void *arg);
    void *arg;
} t_jundo_commandgroup_funall_data;

// Registers "jundo", "jundo_command" and "jundo_commandgroup"; a second call does nothing.
ZUN_EXTERN void jundo_initclass(void);
ZUN_EXTERN void jundo_command_initclass(void);
ZUN_EXTERN void jundo_commandgroup_initclass(void);

// New undo object with two empty stacks for the owner; null when it cannot be made.
ZUN_EXTERN t_jundo *jundo_new(t_object *owner);
// Frees both stacks with every step in them, then the object.
ZUN_EXTERN void jundo_free(t_jundo *x);

// New command with copies of the name and atoms; objects in object atoms now
// belong to the command. Null when it cannot be made.
ZUN_EXTERN t_jundo_command *jundo_command_new(const char *name, t_symbol *message, long argc, t_atom *argv);
// Frees the name, every object held in an object atom, and the atoms.
ZUN_EXTERN void jundo_command_free(t_jundo_command *x);
// Replaces the name copy; null leaves no name.
ZUN_EXTERN void jundo_command_setname(t_jundo_command *x, const char *name);
// The name text, or null.
ZUN_EXTERN const char *jundo_command_getname(t_jundo_command *x);
// The message symbol, or null.
ZUN_EXTERN t_symbol *jundo_command_getmessage(t_jundo_command *x);
// Hands out the command's own count and atoms (not a copy); -1 when any argument is null.
ZUN_EXTERN t_err jundo_command_getargs(t_jundo_command *x, long *argc, t_atom **argv);
// Sends the message with the atoms to the target as a typed message; the send's code.
ZUN_EXTERN t_err jundo_command_execute(t_jundo_command *x, t_object *target);
// Writes "command" {"name", "message", "argv"} into d; -1 when either is null.
ZUN_EXTERN t_err jundo_command_appendtodictionary(t_jundo_command *x, struct dictionary *d);

// New empty group with a copy of the name; null when it cannot be made.
ZUN_EXTERN t_jundo_commandgroup *jundo_commandgroup_new(const char *name);
// Frees the name and every item, recursively.
ZUN_EXTERN void jundo_commandgroup_free(t_jundo_commandgroup *x);
ZUN_EXTERN void jundo_commandgroup_setname(t_jundo_commandgroup *x, const char *name);
ZUN_EXTERN const char *jundo_commandgroup_getname(t_jundo_commandgroup *x);
// Number of direct items (0 for null).
ZUN_EXTERN long jundo_commandgroup_numcommands(t_jundo_commandgroup *x);
ZUN_EXTERN long jundo_commandgroup_getsize(t_jundo_commandgroup *x);
// The item at a zero-based index in *item; -1 when item is null or there is none.
ZUN_EXTERN t_err jundo_commandgroup_getindex(t_jundo_commandgroup *x, long index, t_object **item);
ZUN_EXTERN t_err jundo_commandgroup_getcommand(t_jundo_commandgroup *x, long index, t_object **item);
// Inserts the item in front of all others (the group takes it over); 0.
ZUN_EXTERN t_err jundo_commandgroup_push(t_jundo_commandgroup *x, t_object *item);
// Adds the item after all others (the group takes it over); -1 when refused.
ZUN_EXTERN t_err jundo_commandgroup_append(t_jundo_commandgroup *x, t_object *item);
// Removes the front item without freeing it into *item; -1 and null when empty.
ZUN_EXTERN t_err jundo_commandgroup_pop(t_jundo_commandgroup *x, t_object **item);
// When the last item is a command with that message, hands out its count and
// atoms. -1 for a null group or message or an empty group, else 0.
ZUN_EXTERN t_err jundo_commandgroup_getargsiftopmatches(t_jundo_commandgroup *x, t_symbol *message, long *argc,
                                                        t_atom **argv);
// Calls fun on every command in list order, nested groups in their place;
// stops at the first nonzero result. 0 when all were visited, else nonzero.
ZUN_EXTERN long jundo_commandgroup_funall_break(t_jundo_commandgroup *x, long (*fun)(t_object *item, void *arg),
                                                void *arg);
// Sends "execute" with the target to every item, front first. 0, or -1 for null arguments.
ZUN_EXTERN t_err jundo_commandgroup_execute(t_jundo_commandgroup *x, t_object *target);
// Writes "commandgroup" {"name", "commands": [...]} into d; -1 when either is null.
ZUN_EXTERN t_err jundo_commandgroup_appendtodictionary(t_jundo_commandgroup *x, struct dictionary *d);

// The undo stack for context 0, the redo stack for 1, else null.
ZUN_EXTERN t_jundo_commandgroup *jundo_getundostack(t_jundo *x, t_jundo_context context);
ZUN_EXTERN t_jundo_context jundo_getcurrentcontext(t_jundo *x);
ZUN_EXTERN long jundo_insideundo(t_jundo *x);
ZUN_EXTERN long jundo_insideredo(t_jundo *x);
// Records a step on the context's stack (the undo object takes it over); a
// fresh step on the undo stack clears the redo stack and gets the next
// serial number. -1 for a context other than 0 and 1.
ZUN_EXTERN t_err jundo_pushcommand(t_jundo *x, t_jundo_context context, t_object *item);
// Pops the front step of that stack into *item; -1 for a bad context or an empty stack.
ZUN_EXTERN t_err jundo_popcommand(t_jundo *x, t_jundo_context context, t_object **item);
// Undoes or redoes one step; -1 when there is none.
ZUN_EXTERN t_err jundo_undo(t_jundo *x);
ZUN_EXTERN t_err jundo_redo(t_jundo *x);
// 1 when the stack holds a step, else 0 (also for null).
ZUN_EXTERN long jundo_canundo(t_jundo *x);
ZUN_EXTERN long jundo_canredo(t_jundo *x);
// The front step of that stack, its name and its serial number (null, null, 0 when empty).
ZUN_EXTERN t_object *jundo_topcommand(t_jundo *x, t_jundo_context context);
ZUN_EXTERN const char *jundo_topname(t_jundo *x, t_jundo_context context);
ZUN_EXTERN t_atom_long jundo_topserialnumber(t_jundo *x, t_jundo_context context);
// Writes "undo" {"undostack", "redostack"} into d without taking over the
// objects held in commands; -1 when either is null.
ZUN_EXTERN t_err jundo_appendtodictionary(t_jundo *x, struct dictionary *d);
