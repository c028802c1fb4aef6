// The table model behind every table: a client object keeps the data and
// answers the model's messages by name ("getcelltext", "getcellvalue",
// "selected" ...); the model keeps the columns, the rows as opaque pointers
// in display order, and the display settings, and tells each of its views
// (one per patcher view showing the client's box) of every change by a
// notification. Plug-ins reach these functions through the API's group 26.
// Main thread, except jdataview_redrawcell and jdataview_redrawrow (any thread).
#pragma once

#include "core/files/paths/path.h"
#include "core/kernel/base/types.h"
#include "jpatcherlib/patcher/dataview/indexmap.h"
#include "jpatcherlib/patcher/dataview/jcolumn.h"

struct hashtab;
struct linklist;
struct _qelem;
struct dictionary;

// A cell of a notification: row position and column id (-1 when absent);
// "rowenabled" and "cellenabled" add the flag.
typedef struct _celldesc {
    long row;
    long col;
    long flag;
} t_celldesc;

typedef struct _jdataview {
    t_object ob;
    struct linklist *views;          // the views, one per patcher view; not owned
    t_object *client;                // answers the model's messages
    struct hashtab *colsbyname;      // column name -> column
    struct hashtab *colsbyid;        // column id (as key) -> column
    struct linklist *columns;        // the columns in model order; owned
    t_indexmap *rows;                // the rows in display order; owned
    long numcolumns;                 // number of columns
    double height;                   // row height (18)
    char autoheight;                 // automatic row height (1); no view reads it
    t_jrgba rowcolor1;               // even rows (white)
    t_jrgba rowcolor2;               // odd rows (0.95 grey)
    t_jrgba selectcolor;             // selected rows unless customselectcolor
    t_jrgba bordercolor;             // border colour
    char bordercolorset;             // 1 once a border colour was set
    char canselectmultiple;          // several rows may be selected
    char cancopy;                    // copy flag; no view reads it
    char canpaste;                   // paste flag; no view reads it
    long inset;                      // inset of the table in its box (1)
    char autosizeright;              // box width follows its container
    char autosizebottom;             // box height follows its container
    char dragenabled;                // rows can be dragged out
    t_symbol *fontname;              // cell font (the preference "system_fontname")
    double fontsize;                 // font size (14)
    t_symbol *columnheadercluemsg;   // asks the client for a header's clue
    char autosizerightcolumn;        // the rightmost column takes the free width
    char customselectcolor;          // selected rows take the client's colours
    struct _qelem *redrawqelem;      // coalesced full redraw
    double columnheaderheight;       // header height (22)
    char drawgrid;                   // grid lines (1)
    long toprowinset;                // space above a row's text
    long bottomrowinset;             // space below a row's text
    long borderthickness;            // border thickness
    char keyfocusable;               // views take keyboard focus (1)
    char enabledeletekey;            // Delete removes the selected rows
    char usegradient;                // rows painted with a gradient
    char inchange;                   // 1 between the begin and end of a cell edit
    char horizscrollvisible;         // horizontal scroll bar shown (1)
    char vertscrollvisible;          // vertical scroll bar shown (1)
    char scrollvisibleset;           // 1 once jdataview_setscrollvisible ran
    char overridefocus;              // a view takes focus even with an editor open
    char usesystemfont;              // views use the system font (1)
    t_jcolumn *searchcolumn;         // column searched by type-ahead
    t_jcolumn *returnkeycolumn;      // column the Return key acts on
    struct linklist *navcache;       // type-ahead cache, or null
    char usecharheightfont;          // new views size the font by character height
    void *changeview;                // the view whose cell began the open edit, or null
    t_symbol *changecolumn;          // the open edit's column name and row, while
    void *changerow;                 //   changeview is set
} t_jdataview;

// The sort context, one for the program, filled at the start of each sort.
typedef struct _privatesortrec {
    t_jcolumn *p_col;       // the column sorted by
    char p_fwd;             // non-zero ascending
    t_object *p_client;     // the model's client
    t_jdataview *p_view;    // the model
} t_privatesortrec;

// ---- Lifecycle and views.
// Makes the classes "jcolumn" and "jdataview" in "nobox" (patcher start-up).
ZUN_EXTERN void jdataview_initclass(void);
// A new model with the default settings; freed with object_free.
ZUN_EXTERN t_jdataview *jdataview_new(void);
// Sets or returns the client.
ZUN_EXTERN void jdataview_setclient(t_jdataview *dv, t_object *client);
ZUN_EXTERN t_object *jdataview_getclient(t_jdataview *dv);
// Makes and registers a view for the patcher view (nothing without a view maker).
ZUN_EXTERN void jdataview_patchervis(t_jdataview *dv, t_object *pv, t_object *reserved);
// Withdraws the view shown in the patcher view; nothing when none is.
ZUN_EXTERN void jdataview_patcherinvis(t_jdataview *dv, t_object *pv);
// Tells every view the message with the data, in list order.
ZUN_EXTERN void jdataview_notifycomponents(t_jdataview *dv, t_symbol *msg, void *data);
// "showhidden": tells the views to show every column.
ZUN_EXTERN void jdataview_show_hidden_columns(t_jdataview *dv);

// ---- Settings (each setter tells the views what the table of settings says).
ZUN_EXTERN void jdataview_setheight(t_jdataview *dv, long height);
ZUN_EXTERN long jdataview_getheight(t_jdataview *dv);
ZUN_EXTERN void jdataview_setautoheight(t_jdataview *dv, char flag);
ZUN_EXTERN char jdataview_getautoheight(t_jdataview *dv);
ZUN_EXTERN void jdataview_setcolumnheaderheight(t_jdataview *dv, double height);
ZUN_EXTERN double jdataview_getcolumnheaderheight(t_jdataview *dv);
ZUN_EXTERN void jdataview_setrowcolor1(t_jdataview *dv, t_jrgba *c);
ZUN_EXTERN void jdataview_getrowcolor1(t_jdataview *dv, t_jrgba *c);
ZUN_EXTERN void jdataview_setrowcolor2(t_jdataview *dv, t_jrgba *c);
ZUN_EXTERN void jdataview_getrowcolor2(t_jdataview *dv, t_jrgba *c);
ZUN_EXTERN void jdataview_setselectcolor(t_jdataview *dv, t_jrgba *c);
ZUN_EXTERN void jdataview_getselectcolor(t_jdataview *dv, t_jrgba *c);
ZUN_EXTERN void jdataview_setusegradient(t_jdataview *dv, char flag);
ZUN_EXTERN char jdataview_getusegradient(t_jdataview *dv);
ZUN_EXTERN void jdataview_setcanselectmultiple(t_jdataview *dv, char flag);
ZUN_EXTERN char jdataview_getcanselectmultiple(t_jdataview *dv);
ZUN_EXTERN void jdataview_setcancopy(t_jdataview *dv, char flag);
ZUN_EXTERN char jdataview_getcancopy(t_jdataview *dv);
ZUN_EXTERN void jdataview_setcanpaste(t_jdataview *dv, char flag);
ZUN_EXTERN char jdataview_getcanpaste(t_jdataview *dv);
ZUN_EXTERN void jdataview_setinset(t_jdataview *dv, long inset);
ZUN_EXTERN long jdataview_getinset(t_jdataview *dv);
ZUN_EXTERN void jdataview_setautosizeright(t_jdataview *dv, char flag);
ZUN_EXTERN char jdataview_getautosizeright(t_jdataview *dv);
ZUN_EXTERN void jdataview_setautosizebottom(t_jdataview *dv, char flag);
ZUN_EXTERN char jdataview_getautosizebottom(t_jdataview *dv);
ZUN_EXTERN void jdataview_setautosizerightcolumn(t_jdataview *dv, char flag);
ZUN_EXTERN char jdataview_getautosizerightcolumn(t_jdataview *dv);
ZUN_EXTERN void jdataview_setborderthickness(t_jdataview *dv, long thickness);
ZUN_EXTERN long jdataview_getborderthickness(t_jdataview *dv);
// Sets the border colour (and marks it set).
ZUN_EXTERN void jdataview_setbordercolor(t_jdataview *dv, t_jrgba *c);
// 0 with c untouched until a colour was set, else 1 with the colour copied.
ZUN_EXTERN long jdataview_getbordercolor(t_jdataview *dv, t_jrgba *c);
ZUN_EXTERN void jdataview_setkeyfocusable(t_jdataview *dv, char flag);
ZUN_EXTERN char jdataview_getkeyfocusable(t_jdataview *dv);
ZUN_EXTERN void jdataview_setenabledeletekey(t_jdataview *dv, long flag);
ZUN_EXTERN long jdataview_getenabledeletekey(t_jdataview *dv);
ZUN_EXTERN void jdataview_setcolumnheadercluemsg(t_jdataview *dv, t_symbol *msg);
ZUN_EXTERN t_symbol *jdataview_getcolumnheadercluemsg(t_jdataview *dv);
// Only views made later see it.
ZUN_EXTERN void jdataview_setusecharheightfont(t_jdataview *dv, char flag);
ZUN_EXTERN void jdataview_setdrawgrid(t_jdataview *dv, char flag);
ZUN_EXTERN char jdataview_getdrawgrid(t_jdataview *dv);
ZUN_EXTERN void jdataview_setrowinset(t_jdataview *dv, long top, long bottom);
ZUN_EXTERN void jdataview_getrowinset(t_jdataview *dv, long *top, long *bottom);
ZUN_EXTERN void jdataview_setdragenabled(t_jdataview *dv, char flag);
ZUN_EXTERN char jdataview_getdragenabled(t_jdataview *dv);
ZUN_EXTERN void jdataview_setcustomselectcolor(t_jdataview *dv, char flag);
ZUN_EXTERN char jdataview_getcustomselectcolor(t_jdataview *dv);
ZUN_EXTERN void jdataview_setfontname(t_jdataview *dv, t_symbol *name);
ZUN_EXTERN t_symbol *jdataview_getfontname(t_jdataview *dv);
ZUN_EXTERN void jdataview_setfontsize(t_jdataview *dv, double size);
ZUN_EXTERN double jdataview_getfontsize(t_jdataview *dv);
ZUN_EXTERN void jdataview_setusesystemfont(t_jdataview *dv, char flag);
ZUN_EXTERN char jdataview_getusesystemfont(t_jdataview *dv);
ZUN_EXTERN void jdataview_setsearchcolumn(t_jdataview *dv, t_jcolumn *c);
ZUN_EXTERN t_jcolumn *jdataview_getsearchcolumn(t_jdataview *dv);
ZUN_EXTERN void jdataview_setreturnkeycolumn(t_jdataview *dv, t_jcolumn *c);
ZUN_EXTERN t_jcolumn *jdataview_getreturnkeycolumn(t_jdataview *dv);
ZUN_EXTERN void jdataview_setoverridefocus(t_jdataview *dv, char flag);
ZUN_EXTERN char jdataview_getoverridefocus(t_jdataview *dv);

// ---- Scroll bars, through the views.
// The first view's bar: range minimum and maximum, start, size. 0, or -1
// without a view or bar.
ZUN_EXTERN long jdataview_gethorizscrollvalues(t_jdataview *dv, double *min, double *max, double *start, double *size);
ZUN_EXTERN long jdataview_getvertscrollvalues(t_jdataview *dv, double *min, double *max, double *start, double *size);
// Sets the bar's current range in every view.
ZUN_EXTERN void jdataview_sethorizscrollvalues(t_jdataview *dv, double start, double size);
ZUN_EXTERN void jdataview_setvertscrollvalues(t_jdataview *dv, double start, double size);
// Stores both flags and shows or hides the bars of every view (and of views
// made later). 0.
ZUN_EXTERN long jdataview_setscrollvisible(t_jdataview *dv, long vertical, long horizontal);
// Tells the views to reveal the row.
ZUN_EXTERN void jdataview_showrow(t_jdataview *dv, void *row);

// ---- Client relays: 0 when the message was sent, -1 when not (no client,
// row or column name), unless noted.
ZUN_EXTERN long jdataview_getcelltext(t_jdataview *dv, t_symbol *colname, void *row, char *text, long maxlen);
ZUN_EXTERN long jdataview_getcellvalue(t_jdataview *dv, t_symbol *colname, void *row, long *numatoms, t_atom *a);
ZUN_EXTERN long jdataview_getcelltextlength(t_jdataview *dv, t_symbol *colname, void *row, long *length);
ZUN_EXTERN long jdataview_getcellunits(t_jdataview *dv, t_symbol *colname, void *row, char *text, long maxlen);
ZUN_EXTERN long jdataview_setcellunits(t_jdataview *dv, t_symbol *colname, void *row, t_symbol *units);
ZUN_EXTERN long jdataview_getcellunitsyms(t_jdataview *dv, t_symbol *colname, void *row, long *argc, t_atom **argv);
ZUN_EXTERN long jdataview_getcellmenu(t_jdataview *dv, t_symbol *colname, void *row, long *argc, t_atom *argv, char **enabled);
ZUN_EXTERN long jdataview_getcelltooltip(t_jdataview *dv, t_symbol *colname, void *row, t_rect *cellrect, char *text, long maxlen);
// No result; the client gives the surface.
ZUN_EXTERN void jdataview_getcellicon(t_jdataview *dv, t_symbol *colname, void *row, t_object **surface);
// 0; a non-zero *alloc says the client allocated the list.
ZUN_EXTERN long jdataview_getcellfiletypes(t_jdataview *dv, t_symbol *colname, void *row, long *count, t_fourcc **types, char *alloc);
// The client's answer, 0 when not sent.
ZUN_EXTERN t_symbol *jdataview_getcellfilterval(t_jdataview *dv, t_symbol *colname, void *row);
// 0.
ZUN_EXTERN long jdataview_getcelldescription(t_jdataview *dv, t_symbol *colname, void *row, char *text);
// The client's answer; 1 when not sent or the client has no such method.
ZUN_EXTERN long jdataview_getcelleditable(t_jdataview *dv, t_symbol *colname, void *row);
// The client's row colour, else rowcolor2 (alternate) or rowcolor1.
ZUN_EXTERN void jdataview_getrowcolor(t_jdataview *dv, void *row, long isoddrow, t_jrgba *c);
ZUN_EXTERN void jdataview_getcellcolor(t_jdataview *dv, t_symbol *colname, void *row, long isoddrow, t_jrgba *c);
// 1 when the client colours cell by cell ("getcellcolor").
ZUN_EXTERN long jdataview_colorbycell(t_jdataview *dv);
// The client's indent level times the column's indent spacing; 0.0 without.
ZUN_EXTERN double jdataview_getcellindent(t_jdataview *dv, t_symbol *colname, void *row);
// The client's answer, null without a client.
ZUN_EXTERN t_object *jdataview_getrowobject(t_jdataview *dv, void *row);
ZUN_EXTERN long jdataview_selected(t_jdataview *dv, t_symbol *colname, void *row);
ZUN_EXTERN long jdataview_selectedrow(t_jdataview *dv, void *row);
ZUN_EXTERN long jdataview_doubleclick(t_jdataview *dv, t_symbol *colname, void *row);
ZUN_EXTERN long jdataview_contextualclick(t_jdataview *dv, t_symbol *colname, void *row);

// ---- Container size, font panel and header clue.
// Asked by a view when its container changes size; 1 when the box follows.
ZUN_EXTERN long jdataview_containersize(t_jdataview *dv, double cw, double ch, double *width, double *height);
// For clients' "containersizechange": sizes the box to its container. 1.
ZUN_EXTERN long jdataview_containersizechange(t_object *box, double cw, double ch, double *width, double *height,
                                              long right, long bottom);
// Hands the client's font target to the font panel (and shows it).
ZUN_EXTERN void jdataview_updatefontpanelforclient(t_jdataview *dv, long show);
// The clue of a column header: 0 entered, 1 moved, 2 left.
ZUN_EXTERN void jdataview_columnheadermouse(t_jdataview *dv, t_jcolumn *c, long event);

// ---- Columns.
// A new visible (or hidden) column before the named one (or at the end).
ZUN_EXTERN t_jcolumn *jdataview_addcolumn(t_jdataview *dv, t_symbol *name, t_symbol *before, short unused);
ZUN_EXTERN t_jcolumn *jdataview_addcolumn_hidden(t_jdataview *dv, t_symbol *name, t_symbol *before, short unused);
// Tells the views, then removes and frees the column.
ZUN_EXTERN void jdataview_deletecolumn(t_jdataview *dv, t_jcolumn *c);
// Deletes the named column; posts "jdataview: no column %s to delete" when none.
ZUN_EXTERN void jdataview_colname_delete(t_jdataview *dv, t_symbol *name);
ZUN_EXTERN t_jcolumn *jdataview_getnamedcolumn(t_jdataview *dv, t_symbol *name);
ZUN_EXTERN t_jcolumn *jdataview_id2column(t_jdataview *dv, long id);
ZUN_EXTERN t_symbol *jdataview_id2colname(t_jdataview *dv, long id);
// The column's id, or -1.
ZUN_EXTERN long jdataview_colname2id(t_jdataview *dv, t_symbol *name);
ZUN_EXTERN long jdataview_column2id(t_jdataview *dv, t_jcolumn *c);
// The column at a display position (first view's header), else in model order.
ZUN_EXTERN t_jcolumn *jdataview_getnthcolumn(t_jdataview *dv, long index);
ZUN_EXTERN long jdataview_getnumcolumns(t_jdataview *dv);
// A new dictionary of the first view's widths (0 for hidden columns); the caller frees it.
ZUN_EXTERN void jdataview_savecolumnwidths(t_jdataview *dv, struct dictionary **d);
// Applies saved widths: 0 hides a column, others show it at that width.
ZUN_EXTERN void jdataview_restorecolumnwidths(t_jdataview *dv, struct dictionary *d);
// Placeholders.
ZUN_EXTERN long jdataview_addcolumnfromdictionary(t_jdataview *dv, struct dictionary *d);
ZUN_EXTERN void jdataview_colname_setvisible(t_jdataview *dv, t_symbol *name, long flag);
ZUN_EXTERN long jdataview_colname_getvisible(t_jdataview *dv, t_symbol *name);
// Per-column client messages (see jcolumn.h for their names).
ZUN_EXTERN void jdataview_setcellvalue(t_jdataview *dv, t_symbol *colname, void *row, long argc, t_atom *argv);
ZUN_EXTERN void jdataview_begincellchange(t_jdataview *dv, t_symbol *colname, void *row);
ZUN_EXTERN void jdataview_endcellchange(t_jdataview *dv, t_symbol *colname, void *row);
// The editor kind the client wrote, 0 when nothing was sent.
ZUN_EXTERN long jdataview_getcellcomponent(t_jdataview *dv, long colid, long rowpos, long *options);
ZUN_EXTERN void jdataview_clientpaintcell(t_jdataview *dv, t_symbol *msg, t_object *pv, long colid, long rowpos,
                                          double width, double height, long rowselected);
ZUN_EXTERN void jdataview_getcolumnmenuforcell(t_jdataview *dv, t_symbol *colname, void *row, long *argc,
                                               t_atom **argv, char **enabled);
ZUN_EXTERN void jdataview_cellcolumnmenuresult(t_jdataview *dv, t_symbol *colname, void *row, long result);
ZUN_EXTERN void jdataview_cellenter(t_jdataview *dv, t_symbol *colname, void *row);
ZUN_EXTERN void jdataview_cellexit(t_jdataview *dv, t_symbol *colname, void *row);
ZUN_EXTERN void jdataview_getcelltextcolor(t_jdataview *dv, t_symbol *colname, void *row, t_jrgba *color);
ZUN_EXTERN void jdataview_getcelltextstyle(t_jdataview *dv, t_symbol *colname, void *row, long *style, long *align);

// ---- Rows.
// Appends the row (once) and tells the views "numrowschanged".
ZUN_EXTERN void jdataview_addrow(t_jdataview *dv, void *row);
// Appends the rows in order; one "numrowschanged".
ZUN_EXTERN void jdataview_addrows(t_jdataview *dv, long count, void **rows);
ZUN_EXTERN void jdataview_deleterow(t_jdataview *dv, void *row);
ZUN_EXTERN void jdataview_deleterows(t_jdataview *dv, long count, void **rows);
ZUN_EXTERN void jdataview_clear(t_jdataview *dv);
ZUN_EXTERN long jdataview_getnumrows(t_jdataview *dv);
// The row's position, or -1.
ZUN_EXTERN long jdataview_row2id(t_jdataview *dv, void *row);
// The row at the position, or null.
ZUN_EXTERN void *jdataview_id2row(t_jdataview *dv, long id);
ZUN_EXTERN void jdataview_celldesc(t_jdataview *dv, t_symbol *colname, void *row, t_celldesc *desc);

// ---- Selection, read from or applied to the first view.
ZUN_EXTERN long jdataview_selectedrowcount(t_jdataview *dv);
// New null-terminated arrays the caller frees with sysmem_freeptr, or null.
ZUN_EXTERN void **jdataview_getallrows(t_jdataview *dv);
ZUN_EXTERN void **jdataview_getselectedrows(t_jdataview *dv);
ZUN_EXTERN void jdataview_selectall(t_jdataview *dv);
ZUN_EXTERN void jdataview_selectnone(t_jdataview *dv);
ZUN_EXTERN void jdataview_deleteselectedrows(t_jdataview *dv);
ZUN_EXTERN void jdataview_applytoselectedrows(t_jdataview *dv, t_symbol *msg, long bycell);
// Tells the views "selectcell", then the client "selected" when it has it.
ZUN_EXTERN void jdataview_selectcell(t_jdataview *dv, t_symbol *colname, void *row);
ZUN_EXTERN void jdataview_selectcellinview(t_jdataview *dv, t_object *pv, t_symbol *colname, void *row);
ZUN_EXTERN void jdataview_forcecellvisible(t_jdataview *dv, t_symbol *colname, void *row);
ZUN_EXTERN long jdataview_iscelltextselected(t_jdataview *dv, char justfocused);
ZUN_EXTERN void jdataview_cellclear(t_jdataview *dv);
ZUN_EXTERN void jdataview_cellcut(t_jdataview *dv);
ZUN_EXTERN void jdataview_cellcopy(t_jdataview *dv);
ZUN_EXTERN void jdataview_cellpaste(t_jdataview *dv);

// ---- Editing, enabling and redraw.
// 300 ms later, on the main thread, tells the views "editcell".
ZUN_EXTERN void jdataview_editcell(t_jdataview *dv, t_symbol *colname, void *row);
ZUN_EXTERN void jdataview_enablerow(t_jdataview *dv, void *row, long flag);
ZUN_EXTERN void jdataview_enablecell(t_jdataview *dv, t_symbol *colname, void *row, long flag);
// Redraws one cell (an empty name or null row: everything, coalesced). Any thread.
ZUN_EXTERN void jdataview_redrawcell(t_jdataview *dv, t_symbol *colname, void *row);
// Redraws one row (null: everything, coalesced). Any thread.
ZUN_EXTERN void jdataview_redrawrow(t_jdataview *dv, void *row);
// The visible cells' texts of the rows, separated, one "\r" per row that has
// text, as a new text the caller frees with sysmem_freeptr; *text untouched
// when empty.
ZUN_EXTERN void jdataview_gettextinrows(t_jdataview *dv, void **rows, char *separator, char **text);

// ---- Sorting and type-ahead.
// Sorts the rows by the column (direction non-zero ascending).
ZUN_EXTERN void jdataview_sort(t_jdataview *dv, t_symbol *colname, long fwd);
// Stores the direction and tells the views to sort by the column.
ZUN_EXTERN void jdataview_sortcolumn(t_jdataview *dv, t_symbol *colname, long fwd);
ZUN_EXTERN void jdataview_resort(t_jdataview *dv);
// The first view's sort column id; 0 without.
ZUN_EXTERN long jdataview_getsortcolumn(t_jdataview *dv);
// Type-ahead step over the search column's texts; 0.
ZUN_EXTERN long jdataview_keynavigate(t_jdataview *dv, char *key);
