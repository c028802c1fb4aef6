// The edit controller of a patcher (class "jpatchercontroller" in "nobox"):
// every change a user makes to an unlocked patcher goes through it as a
// transaction. It records for each change the commands that restore the
// previous state (messages to itself, naming boxes and cords only by moniker,
// id or dictionary) and hands each finished outermost transaction to its
// undo object as one step. Views, menus, the inspector and drag and drop
// drive it; undo replays reach its message handlers. Main thread only.
#pragma once

#include "core/kernel/base/types.h"
#include "jpatcherlib/patcher/edit/jundo.h"

struct _jpatcher;
struct _jbox;
struct linklist;
struct binbuf;
struct dictionary;

// New-object flags of the post-processing pass over created boxes.
enum {
    JPC_NEWOBJ_FRONT = 1,         // bring to the front (not while replaying)
    JPC_NEWOBJ_SCROLL = 2,        // scroll the acting view to show them (always while replaying)
    JPC_NEWOBJ_TOOFFSET = 4,      // move their span's corner to the placement offset
    JPC_NEWOBJ_FIXWIDTH = 8,      // refit their widths
    JPC_NEWOBJ_SELECT = 16,       // select them in the acting view
    JPC_NEWOBJ_AVOID = 32,        // move right until they overlap no other box
    JPC_NEWOBJ_VISIBLE = 64,      // keep them inside the acting view's visible part
    JPC_NEWOBJ_PROTONAME = 128,   // record the controller's prototype name on them
    JPC_NEWOBJ_POSITION = 256     // put each at the controller's placement position
};

typedef struct _jpatchercontroller {
    t_object c_ob;
    void *c_obex;                            // the class keeps its extension here
    struct _jpatcher *c_patcher;             // the patcher edited; owns the controller
    t_jundo *c_undo;                         // history, owned
    struct linklist *c_transactions;        // open transactions, innermost first; owned
    t_jundo_commandgroup *c_savebox;         // "savebox" prepared when typing begins, or null
    t_jundo_commandgroup *c_savetext;        // "savetext" prepared at the same time, or null
    t_object *c_view;                        // acting view, or null
    double c_pasteoffset[2];                 // running paste offset, x then y
    long c_offsetdisabled;                   // pasting leaves the placement offset alone
    long c_autoeditnextbox;                  // the next single new text box opens for editing
    long c_keepnewobjects;                   // the new-object log stays open after a command
    t_symbol *c_protoname;                   // prototype name for the next new boxes, or null
    double c_position[2];                    // placement position, x then y
    long c_helddirty;                        // the patcher's own dirty mark before the current edit
    t_symbol *c_newbox;                      // id of the new empty box opened for editing, or null
    t_object *c_newboxstep;                  // the undo step that made it (not owned), or null
} t_jpatchercontroller;

// Registers the class (patcher-library start-up); a second call does nothing.
ZUN_EXTERN void jpatchercontroller_initclass(void);
// A controller for the patcher with an empty history; null when it cannot be made.
ZUN_EXTERN t_jpatchercontroller *jpatchercontroller_new(struct _jpatcher *patcher);
// Frees the history, the open transactions and the saved groups.
ZUN_EXTERN void jpatchercontroller_free(t_jpatchercontroller *x);

// ---- Transactions and history.
// Open a transaction named by text, by an interface command's label, or by
// the "transactions" text of a key. 0, or -1 when the group cannot be made.
ZUN_EXTERN t_err jpatchercontroller_begintransaction(t_jpatchercontroller *x, const char *name);
ZUN_EXTERN t_err jpatchercontroller_begintransaction_command(t_jpatchercontroller *x, t_symbol *command);
ZUN_EXTERN t_err jpatchercontroller_begintransaction_localized(t_jpatchercontroller *x, t_symbol *key);
// Closes the innermost transaction (outermost: one undo step). 0, or -1 when none is open.
ZUN_EXTERN t_err jpatchercontroller_endtransaction(t_jpatchercontroller *x);
// Reverts and discards the innermost transaction. 0, or -1 when none is open.
ZUN_EXTERN t_err jpatchercontroller_canceltransaction(t_jpatchercontroller *x);
// The innermost open transaction, or null.
ZUN_EXTERN t_jundo_commandgroup *jpatchercontroller_toptransaction(t_jpatchercontroller *x);
ZUN_EXTERN void jpatchercontroller_pushtransaction(t_jpatchercontroller *x, t_jundo_commandgroup *group);
// Takes the innermost transaction off the stack (the caller owns it), or null.
ZUN_EXTERN t_jundo_commandgroup *jpatchercontroller_poptransaction(t_jpatchercontroller *x);
// Undo or redo one step, then update the patcher's dirty state. -1 when there is none.
ZUN_EXTERN t_err jpatchercontroller_undo(t_jpatchercontroller *x);
ZUN_EXTERN t_err jpatchercontroller_redo(t_jpatchercontroller *x);
ZUN_EXTERN long jpatchercontroller_canundo(t_jpatchercontroller *x);
ZUN_EXTERN long jpatchercontroller_canredo(t_jpatchercontroller *x);
// The name of the step undo or redo would act on, or null.
ZUN_EXTERN const char *jpatchercontroller_topundoname(t_jpatchercontroller *x);
ZUN_EXTERN const char *jpatchercontroller_topredoname(t_jpatchercontroller *x);
// Serial number of the top undo step, 0 when there is none.
ZUN_EXTERN t_atom_long jpatchercontroller_topserialnumber(t_jpatchercontroller *x);
// Puts a dump of the whole history on the clipboard as JSON text.
ZUN_EXTERN void jpatchercontroller_copyjundo(t_jpatchercontroller *x);

// ---- Controller settings.
ZUN_EXTERN void jpatchercontroller_setpatcherview(t_jpatchercontroller *x, t_object *view);
ZUN_EXTERN void jpatchercontroller_setautoeditnextbox(t_jpatchercontroller *x);
ZUN_EXTERN void jpatchercontroller_setkeepnewobjects(t_jpatchercontroller *x, long flag);
ZUN_EXTERN void jpatchercontroller_setprotoname(t_jpatchercontroller *x, t_symbol *name);
ZUN_EXTERN void jpatchercontroller_setposition(t_jpatchercontroller *x, double px, double py);
// Sets the offset-disabled flag; returns its previous value.
ZUN_EXTERN long jpatchercontroller_disableoffset(t_jpatchercontroller *x, long flag);

// ---- Box lists and monikers.
// The box or cord a box-list atom names in the controller's patcher, or null.
ZUN_EXTERN t_object *jpatchercontroller_boxfromatom(t_jpatchercontroller *x, const t_atom *a);
ZUN_EXTERN t_object *jpatchercontroller_objectformoniker(t_jpatchercontroller *x, t_object *moniker);
// A new moniker the caller frees, or null.
ZUN_EXTERN struct dictionary *jpatchercontroller_monikerforobject(t_jpatchercontroller *x, t_object *o);

// ---- Recording: each inserts commands in front of the group's items.
// "newlines" with the cords' dictionaries; nothing when there are none. 0, -1 for a null group.
ZUN_EXTERN t_err jpatchercontroller_savelines(t_jpatchercontroller *x, t_jundo_commandgroup *group, long argc,
                                              t_atom *argv);
// The boxes with their cords ("newlines", then "newobjects" 17 ...). -1 for no group or boxes.
ZUN_EXTERN t_err jpatchercontroller_saveboxes(t_jpatchercontroller *x, t_jundo_commandgroup *group, long argc,
                                              t_atom *argv);
// "setzorder" with each box's id and the id of the box that follows it.
ZUN_EXTERN t_err jpatchercontroller_savezorders(t_jpatchercontroller *x, t_jundo_commandgroup *group, long argc,
                                                t_atom *argv);
// One "setboxrect" per box with that rectangle as it is now. -1 for a null group.
ZUN_EXTERN t_err jpatchercontroller_dosaveboxrects(t_jpatchercontroller *x, t_jundo_commandgroup *group,
                                                   t_symbol *which, long argc, t_atom *argv);
// As above; the first atom is a view (its layout's rectangle) or the rectangle's name.
ZUN_EXTERN t_err jpatchercontroller_saveboxrect(t_jpatchercontroller *x, t_jundo_commandgroup *group, long argc,
                                                t_atom *argv);
// Both rectangles of each box.
ZUN_EXTERN t_err jpatchercontroller_savebothboxrects(t_jpatchercontroller *x, t_jundo_commandgroup *group,
                                                     long argc, t_atom *argv);
// A transaction of its own recording the boxes' rectangles (before a drag).
ZUN_EXTERN t_err jpatchercontroller_saveboxrects(t_jpatchercontroller *x, t_symbol *which, long argc, t_atom *argv);
// "entertext" with the box's moniker, 0 and its current text. -1 without a text field.
ZUN_EXTERN t_err jpatchercontroller_savetext(t_jpatchercontroller *x, t_jundo_commandgroup *group, t_atom *box);
// "setattr" with the old value and moniker of each object. -1 for missing arguments.
ZUN_EXTERN t_err jpatchercontroller_saveattr(t_jpatchercontroller *x, t_jundo_commandgroup *group, long argc,
                                             t_atom *argv, t_symbol *attrname);
// "setpatcherattr" with the patcher attribute's current value.
ZUN_EXTERN t_err jpatchercontroller_savepatcherattr(t_jpatchercontroller *x, t_jundo_commandgroup *group,
                                                    t_symbol *attrname);
// A transaction of its own ("movelines") recording each cord's "midpoints".
ZUN_EXTERN t_err jpatchercontroller_savelinemidpoints(t_jpatchercontroller *x, long argc, t_atom *argv);
// "restoredependencies" with the current dependency list; the patcher's error otherwise.
ZUN_EXTERN t_err jpatchercontroller_savedependencies(t_jpatchercontroller *x, t_jundo_commandgroup *group);
// Prepares the saved box copy and text of a box whose text editing begins.
ZUN_EXTERN t_err jpatchercontroller_beginentertext(t_jpatchercontroller *x, t_atom *box);

// ---- Editing commands on existing boxes and cords (each undoable).
ZUN_EXTERN long jpatchercontroller_moveboxes(t_jpatchercontroller *x, long argc, t_atom *argv, t_symbol *which,
                                             double dx, double dy);
ZUN_EXTERN long jpatchercontroller_sizeboxes(t_jpatchercontroller *x, long argc, t_atom *argv, t_symbol *which,
                                             double dw, double dh);
ZUN_EXTERN long jpatchercontroller_setboxrect(t_jpatchercontroller *x, long record, t_atom *box, t_symbol *which,
                                              const t_rect *r);
ZUN_EXTERN long jpatchercontroller_fixwidth(t_jpatchercontroller *x, t_object *view, long argc, t_atom *argv);
ZUN_EXTERN long jpatchercontroller_alignboxes(t_jpatchercontroller *x, t_symbol *which, long argc, t_atom *argv);
ZUN_EXTERN long jpatchercontroller_alignconnections(t_jpatchercontroller *x, long argc, t_atom *argv);
ZUN_EXTERN long jpatchercontroller_bringtofront(t_jpatchercontroller *x, long argc, t_atom *argv);
ZUN_EXTERN long jpatchercontroller_sendtoback(t_jpatchercontroller *x, long argc, t_atom *argv);
ZUN_EXTERN long jpatchercontroller_bringforward(t_jpatchercontroller *x, long argc, t_atom *argv);
ZUN_EXTERN long jpatchercontroller_sendbackward(t_jpatchercontroller *x, long argc, t_atom *argv);
ZUN_EXTERN long jpatchercontroller_includebg(t_jpatchercontroller *x, long argc, t_atom *argv);
ZUN_EXTERN long jpatchercontroller_excludebg(t_jpatchercontroller *x, long argc, t_atom *argv);
ZUN_EXTERN long jpatchercontroller_setattr(t_jpatchercontroller *x, long argc, t_atom *argv, t_symbol *attrname,
                                           long valuec, t_atom *values);
ZUN_EXTERN long jpatchercontroller_hideobjects(t_jpatchercontroller *x, long argc, t_atom *argv);
ZUN_EXTERN long jpatchercontroller_showobjects(t_jpatchercontroller *x, long argc, t_atom *argv);
ZUN_EXTERN long jpatchercontroller_ignoreclick(t_jpatchercontroller *x, long argc, t_atom *argv);
ZUN_EXTERN long jpatchercontroller_respondtoclick(t_jpatchercontroller *x, long argc, t_atom *argv);
ZUN_EXTERN long jpatchercontroller_addtopresentation(t_jpatchercontroller *x, long argc, t_atom *argv);
ZUN_EXTERN long jpatchercontroller_removefrompresentation(t_jpatchercontroller *x, long argc, t_atom *argv);
// Attributes that differ from their defaults get the default back.
ZUN_EXTERN long jpatchercontroller_setdefaults(t_jpatchercontroller *x, long argc, t_atom *argv);
ZUN_EXTERN long jpatchercontroller_setpatcherattr(t_jpatchercontroller *x, t_symbol *attrname, long argc,
                                                  t_atom *argv);
ZUN_EXTERN long jpatchercontroller_newlines(t_jpatchercontroller *x, long argc, t_atom *argv);
ZUN_EXTERN long jpatchercontroller_removelines(t_jpatchercontroller *x, long argc, t_atom *argv);
ZUN_EXTERN long jpatchercontroller_completeconnection(t_jpatchercontroller *x, t_object *cord, t_object *box,
                                                      long inlet);
ZUN_EXTERN long jpatchercontroller_route(t_jpatchercontroller *x, long argc, t_atom *argv);
ZUN_EXTERN long jpatchercontroller_alignlines(t_jpatchercontroller *x, long argc, t_atom *argv);
ZUN_EXTERN long jpatchercontroller_removesegment(t_jpatchercontroller *x, t_atom *cord, long segment);
ZUN_EXTERN long jpatchercontroller_movesegment(t_jpatchercontroller *x, t_atom *cord, long record, long segment,
                                               double px, double py);
ZUN_EXTERN long jpatchercontroller_movelines(t_jpatchercontroller *x, long record, long argc, t_atom *argv,
                                             double dx, double dy);
// A visible cord in the default colour unless one exists; 0.
ZUN_EXTERN long jpatchercontroller_connectobjects(t_jpatchercontroller *x, t_object *box1, long outlet,
                                                  t_object *box2, long inlet);
ZUN_EXTERN long jpatchercontroller_adddependency(t_jpatchercontroller *x, t_symbol *name, long type);
ZUN_EXTERN long jpatchercontroller_setdependencyat(t_jpatchercontroller *x, long index, t_symbol *name, long type);
ZUN_EXTERN long jpatchercontroller_removedependencyat(t_jpatchercontroller *x, long index);
ZUN_EXTERN long jpatchercontroller_cleardependencies(t_jpatchercontroller *x);

// ---- Creating, pasting, replacing, retyping and removing boxes.
ZUN_EXTERN long jpatchercontroller_newobjects(t_jpatchercontroller *x, long flags, long argc, t_atom *argv);
ZUN_EXTERN long jpatchercontroller_removeobjects(t_jpatchercontroller *x, long argc, t_atom *argv);
ZUN_EXTERN long jpatchercontroller_copyboxes(t_jpatchercontroller *x, long argc, t_atom *argv, long compress);
ZUN_EXTERN long jpatchercontroller_cutboxes(t_jpatchercontroller *x, long argc, t_atom *argv);
ZUN_EXTERN long jpatchercontroller_paste(t_jpatchercontroller *x);
ZUN_EXTERN long jpatchercontroller_pasteat(t_jpatchercontroller *x, double px, double py);
ZUN_EXTERN long jpatchercontroller_duplicateboxes(t_jpatchercontroller *x, long argc, t_atom *argv);
ZUN_EXTERN long jpatchercontroller_replaceboxes(t_jpatchercontroller *x, struct dictionary *d, long argc,
                                                t_atom *argv, long flags);
ZUN_EXTERN long jpatchercontroller_pastereplaceboxes(t_jpatchercontroller *x, long argc, t_atom *argv);
// Commits text typed into a box (null: keep its text); the box may rebuild itself as a new one.
ZUN_EXTERN long jpatchercontroller_entertext(t_jpatchercontroller *x, t_atom *box, long fixwidth, const char *text);
// Creates one box from its box dictionary (taken over) through "newobjects"; the box or null.
ZUN_EXTERN struct _jbox *jpatchercontroller_createobject(t_jpatchercontroller *x, struct dictionary *d, long flags);
// A new patcher dictionary of the boxes and the cords among them; -1 for no boxes.
ZUN_EXTERN t_err jpatchercontroller_copytodictionary(t_jpatchercontroller *x, long argc, t_atom *argv,
                                                     struct dictionary **d);
ZUN_EXTERN t_err jpatchercontroller_pastefromdictionary(t_jpatchercontroller *x, struct dictionary *d, long flags);
ZUN_EXTERN t_err jpatchercontroller_pastefrombinbuf(t_jpatchercontroller *x, struct binbuf *b, long count,
                                                    long flags);
// Pastes a patcher file found by name with its corner at the point; 0, or -1 when it was not found.
ZUN_EXTERN long jpatchercontroller_pastefileat(t_jpatchercontroller *x, t_symbol *name, double px, double py);
// Pastes the file at 0, 0 into every subpatcher of the object, each through its own controller.
ZUN_EXTERN long jpatchercontroller_pastefileintoobject(t_jpatchercontroller *x, t_object *o, t_symbol *name);
// Replaces the box by a stored prototype of its class; 0, or -1 when there is none or the replacement fails.
ZUN_EXTERN long jpatchercontroller_applyboxprototype(t_jpatchercontroller *x, struct _jbox *b, t_symbol *name,
                                                     long flags);
// The post-processing pass over the boxes the patcher just made (its new-object log).
ZUN_EXTERN long jpatchercontroller_processnewobjects(t_jpatchercontroller *x, t_jundo_commandgroup *group,
                                                     t_object *view, long flags);
ZUN_EXTERN long jpatchercontroller_movetoavoidcollision(t_jpatchercontroller *x, long argc, t_atom *argv,
                                                        t_object *view);
ZUN_EXTERN long jpatchercontroller_assignboxposition(t_jpatchercontroller *x, long argc, t_atom *argv,
                                                     t_symbol *which, double px, double py);
// -1 (after posting "%s: object in use by debugger") when a box's object is on the message stack.
ZUN_EXTERN long jpatchercontroller_checkdebugstack(t_jpatchercontroller *x, long argc, t_atom *argv,
                                                   const char *text);
// Sends the box "bfixwidth" (with the view, or "patching_rect") when it has that method.
ZUN_EXTERN void jpatchercontroller_dofixwidth(struct _jbox *b, t_object *view);
