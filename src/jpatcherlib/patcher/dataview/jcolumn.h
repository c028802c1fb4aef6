// Columns of a table model: each "jcolumn" carries its name (the key by which
// the client knows it), header label, widths and flags, and the names of the
// client methods that only this column needs. Setters that views show tell
// the model's views when the value changes. Main thread.
#pragma once

#include "core/kernel/base/types.h"

struct _jdataview;

typedef struct _jcolumn {
    t_object ob;
    t_symbol *name;                  // its key within the model
    struct _jdataview *dataview;     // the model that owns it
    long id;                         // from one program-wide counter, never reused
    long width;                      // pixels (50)
    long maxwidth;                   // largest width (100)
    long minwidth;                   // smallest width (50)
    char autosize;                   // a view measures its cells for the best width
    t_symbol *label;                 // header text ("")
    t_symbol *customsort;            // client method comparing two rows, or null
    char overridesort;               // with customsort: the client sorts by itself
    t_symbol *custompaint;           // client method painting the cells, or null
    t_symbol *valuemsg;              // client method setting a cell's value
    t_symbol *beginchangemsg;        // client method told when an edit starts
    t_symbol *endchangemsg;          // client method told when an edit ends
    t_symbol *rowcomponentmsg;       // client method choosing each cell's editor
    t_symbol *custommenu_setmsg;     // client method filling a cell's menu
    t_symbol *custommenu_resultmsg;  // client method told of the chosen item
    char sortable;                   // can be sorted (1)
    long initiallysorted;            // shown sorted ascending when a view adds it
    long sortdirection;              // last sort: 1 ascending, 0 descending
    long component;                  // editor kind of every cell without rowcomponentmsg
    char hideable;                   // the user may hide it
    char hidden;                     // hidden
    char numeric;                    // sorts by numeric values
    char draggable;                  // can be dragged elsewhere (1)
    char casesensitive;              // text sort compares case
    t_ptr_int reference;             // the client's own value; never read here
    double indentspacing;            // pixels of indent per level
    t_symbol *insertbefore;          // the column it was inserted before
    t_symbol *cellcluemsg;           // client method giving a cell's clue
    t_symbol *celltextcolormsg;      // client method giving a cell's text colour
    t_symbol *celltextstylemsg;      // client method giving a cell's text style
} t_jcolumn;

// Setters that tell the views (with the column) only when the value changes.
ZUN_EXTERN void jcolumn_setwidth(t_jcolumn *c, long width);
ZUN_EXTERN void jcolumn_setmaxwidth(t_jcolumn *c, long width);
ZUN_EXTERN void jcolumn_setminwidth(t_jcolumn *c, long width);
ZUN_EXTERN void jcolumn_setlabel(t_jcolumn *c, t_symbol *label);
ZUN_EXTERN void jcolumn_sethideable(t_jcolumn *c, long flag);
ZUN_EXTERN void jcolumn_setsortable(t_jcolumn *c, long flag);
ZUN_EXTERN void jcolumn_setdraggable(t_jcolumn *c, long flag);
// 1 shows a hidden column, 0 hides a visible one; other values change nothing.
ZUN_EXTERN void jcolumn_setvisible(t_jcolumn *c, long flag);

// Plain setters: no notification.
ZUN_EXTERN void jcolumn_setname(t_jcolumn *c, t_symbol *name);
ZUN_EXTERN void jcolumn_setdataview(t_jcolumn *c, struct _jdataview *dv);
ZUN_EXTERN void jcolumn_setinsertbefore(t_jcolumn *c, t_symbol *name);
ZUN_EXTERN void jcolumn_setnumeric(t_jcolumn *c, long flag);
ZUN_EXTERN void jcolumn_setcasesensitive(t_jcolumn *c, long flag);
ZUN_EXTERN void jcolumn_setoverridesort(t_jcolumn *c, long flag);
ZUN_EXTERN void jcolumn_setinitiallysorted(t_jcolumn *c, long flag);
ZUN_EXTERN void jcolumn_setreference(t_jcolumn *c, t_ptr_int reference);
ZUN_EXTERN void jcolumn_setcustomsort(t_jcolumn *c, t_symbol *msg);
ZUN_EXTERN void jcolumn_setcustompaint(t_jcolumn *c, t_symbol *msg);
ZUN_EXTERN void jcolumn_setrowcomponentmsg(t_jcolumn *c, t_symbol *msg);
ZUN_EXTERN void jcolumn_setindentspacing(t_jcolumn *c, double spacing);
ZUN_EXTERN void jcolumn_setcellcluemsg(t_jcolumn *c, t_symbol *msg);
ZUN_EXTERN void jcolumn_setcelltextcolormsg(t_jcolumn *c, t_symbol *msg);
ZUN_EXTERN void jcolumn_setcelltextstylemsg(t_jcolumn *c, t_symbol *msg);
// Sets the value, begin-change and end-change message names at once.
ZUN_EXTERN void jcolumn_setvaluemsg(t_jcolumn *c, t_symbol *value, t_symbol *beginchange, t_symbol *endchange);
// Sets the menu's fill and result message names.
ZUN_EXTERN void jcolumn_setcustommenu(t_jcolumn *c, t_symbol *setmsg, t_symbol *resultmsg);
// Makes a check-box column (valuemsg, component and numeric follow msg) or,
// with null, an ordinary one again.
ZUN_EXTERN void jcolumn_setcheckbox(t_jcolumn *c, t_symbol *msg);
// Tells the column's model's views the message with the column.
ZUN_EXTERN void jcolumn_update(t_jcolumn *c, t_symbol *msg);

// Getters, one per field.
ZUN_EXTERN long jcolumn_getid(t_jcolumn *c);
ZUN_EXTERN t_symbol *jcolumn_getname(t_jcolumn *c);
ZUN_EXTERN long jcolumn_getwidth(t_jcolumn *c);
ZUN_EXTERN long jcolumn_getmaxwidth(t_jcolumn *c);
ZUN_EXTERN long jcolumn_getminwidth(t_jcolumn *c);
ZUN_EXTERN long jcolumn_getautosize(t_jcolumn *c);
ZUN_EXTERN t_symbol *jcolumn_getlabel(t_jcolumn *c);
ZUN_EXTERN t_symbol *jcolumn_getinsertbefore(t_jcolumn *c);
ZUN_EXTERN long jcolumn_getnumeric(t_jcolumn *c);
ZUN_EXTERN long jcolumn_getcasesensitive(t_jcolumn *c);
ZUN_EXTERN long jcolumn_getoverridesort(t_jcolumn *c);
ZUN_EXTERN long jcolumn_getinitiallysorted(t_jcolumn *c);
ZUN_EXTERN t_ptr_int jcolumn_getreference(t_jcolumn *c);
ZUN_EXTERN t_symbol *jcolumn_getcustomsort(t_jcolumn *c);
ZUN_EXTERN t_symbol *jcolumn_getcustompaint(t_jcolumn *c);
ZUN_EXTERN long jcolumn_getsortable(t_jcolumn *c);
ZUN_EXTERN long jcolumn_getdraggable(t_jcolumn *c);
ZUN_EXTERN long jcolumn_gethideable(t_jcolumn *c);
ZUN_EXTERN long jcolumn_getcomponent(t_jcolumn *c);
ZUN_EXTERN double jcolumn_getindentspacing(t_jcolumn *c);
ZUN_EXTERN t_symbol *jcolumn_getrowcomponentmsg(t_jcolumn *c);
ZUN_EXTERN t_symbol *jcolumn_getvaluemsg(t_jcolumn *c);
ZUN_EXTERN t_symbol *jcolumn_getbeginchangemsg(t_jcolumn *c);
ZUN_EXTERN t_symbol *jcolumn_getendchangemsg(t_jcolumn *c);
ZUN_EXTERN t_symbol *jcolumn_getcustommenu_setmsg(t_jcolumn *c);
ZUN_EXTERN t_symbol *jcolumn_getcustommenu_resultmsg(t_jcolumn *c);
ZUN_EXTERN t_symbol *jcolumn_getcellcluemsg(t_jcolumn *c);
ZUN_EXTERN t_symbol *jcolumn_getcelltextcolormsg(t_jcolumn *c);
ZUN_EXTERN t_symbol *jcolumn_getcelltextstylemsg(t_jcolumn *c);
// 1 when the column is not hidden.
ZUN_EXTERN long jcolumn_getvisible(t_jcolumn *c);
