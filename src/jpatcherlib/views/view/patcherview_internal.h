// The patcher view's record and the operations its files share, for this
// folder and its tests. Not offered to plug-ins; may change. C++ only.
#pragma once

#include <span>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/files/paths/path.h"
#include "core/kernel/objects/object.h"
#include "jpatcherlib/graphics/jgraphics_types.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/views/view/patcherview.h"

class PatcherComponent;
class PatcherFrameComponent;
class PatcherviewMouseListener;

// One view: class "patcherview" in "nobox".
struct t_patcherview {
    t_object ob;
    void *obex;                     // the object's extension table
    t_jpatcher *patcher;            // what it shows; cleared when closing frees the patcher
    t_object *owner;                // an object embedding the view, or null
    t_object *holder;               // the window object or other holder; owned
    PatcherComponent *component;    // the editing component; owned
    PatcherFrameComponent *frame;   // the window frame (window holders only); owned
    t_symbol *title;                // overrides the patcher's window title, or null
    char visible;
    char locked;
    char unlockedinteraction;       // a press goes to a box's own mouse handling
    char presentation;
    char enablehscroll;
    char enablevscroll;
    char skipactivation;            // the next activation is not passed on
    char listwindow;                // listed in the Window menu
    char recreating;                // no "closebang" while the holder rebuilds
    char grid;
    char gridsnap;
    char toolbarvisible;
    char active;
    char closing;                   // closing started; activation no longer passed on
    t_symbol *toolbarid;
    int32_t toolbarheight;
    t_object *findmaster;           // kept for other objects
    long findindex;                 // the current find match, -1 for none
    double minimumviewspan[4];
    std::vector<PatcherviewMouseListener *> *mouselisteners;   // owned, made on first use
};

// Shows the view; with front, brings its window to the front and gives the
// focus.
void patcherview_vis_imp(t_patcherview *x, bool front);
// "invalidatetoolbar": the frame's toolbar buttons follow their commands.
void patcherview_invalidatetoolbar(t_patcherview *x);
// Hides the view (as "invis").
void patcherview_invis(t_patcherview *x);
// Notifies the view's clients that its "title" may have changed.
void patcherview_titlechanged(t_patcherview *x);
// The view's rectangle: from the owner, the holder (without the toolbar) or
// the patcher's "defrect".
void patcherview_getrect(t_patcherview *x, t_rect *r);
void patcherview_setrect(t_patcherview *x, const t_rect *r);
void patcherview_getwindowrect(t_patcherview *x, t_rect *r);
void patcherview_setwindowrect(t_patcherview *x, const t_rect *r);
// Applies both scroll-bar flags to the component's viewport.
void patcherview_applyscrollbars(t_patcherview *x);

// The look of the views' windows: the toolkit's old-school look.
juce::LookAndFeel &patcherview_lookandfeel(void);
// The application's look and feel (ZunLookAndFeel), for the windows and
// components that use it; made on first use, kept for the program's life.
juce::LookAndFeel &zun_lookandfeel(void);

// ---- The class's tables, in registration order.
// One attribute: its type (an array of four doubles for "float64 4"),
// whether users may set it, and its accessors (null: the field at offset).
struct t_patcherview_attribute {
    const char *name;
    const char *type;
    long size;                // 1, or 4 for rectangles and colours
    bool readonly;            // flags ATTRFLAG_NOSET | ATTRFLAG_USER_NOSET
    method get;
    method set;
    long offset;
};
std::span<const t_patcherview_attribute> patcherview_attributes(void);
// Registers the attributes of the class.
void patcherview_addattributes(t_class *c);
// Defines the class's two preferences, "objectpalette_rect" and
// "objectpalette_bgcolor", on the zun object (nothing without a shell).
void patcherview_definepreferences(void);

// One message: its handler and whether it takes atoms (ATOMTYPE_GIMME) or
// is called from code (ATOMTYPE_CANT).
struct t_patcherview_message {
    const char *name;
    method fn;
    long type;
};
std::span<const t_patcherview_message> patcherview_messages(void);
// Registers the messages of the class.
void patcherview_addmessages(t_class *c);

// ---- Message handlers the table names, by file.
// patcherview.cpp: showing, closing, the patcher's notifications.
void patcherview_notify(t_patcherview *x, t_symbol *s, t_symbol *msg, void *sender, void *data);
long patcherview_refcountoverride(t_patcherview *x);
long patcherview_okclose(t_patcherview *x, char *prompt, short *answer);
long patcherview_forbidclose(t_patcherview *x);
long patcherview_close(t_patcherview *x);
void patcherview_hidewindow(t_patcherview *x);
void patcherview_activate(t_patcherview *x, long state);
void patcherview_vis(t_patcherview *x);
void patcherview_makevisible(t_patcherview *x);
void patcherview_moveifoffdisplay(t_patcherview *x);
void patcherview_patchernotify(t_patcherview *x, t_symbol *s, long ac, t_atom *av);
void patcherview_linenotify(t_patcherview *x, t_symbol *s, long ac, t_atom *av);
void patcherview_boxnotify(t_patcherview *x, t_symbol *s, long ac, t_atom *av);
void patcherview_screentocanvas(t_patcherview *x, int32_t sx, int32_t sy, double *cx, double *cy);
void patcherview_canvastoscreen(t_patcherview *x, double *cx, double *cy, int32_t *sx, int32_t *sy);
long patcherview_rawsave(t_patcherview *x, char *flag);
// "saveto" (file name, folder, flag): the owner's "saveto" when it has one,
// else the patcher saved there (jpatcher_saveto); 0, or nonzero when the
// file could not be written.
long patcherview_saveto(t_patcherview *x, char *name, short path, long flags);
void patcherview_rect_get(t_patcherview *x, t_rect *r);
void patcherview_rect_set(t_patcherview *x, t_rect *r);
// patcherview_image.cpp: pictures of an area or a box (new surfaces the
// caller owns, or null); the zoom is a pointer, as no double travels as a
// word of a call.
t_jsurface *patcherview_getimage(t_patcherview *x, const t_rect *rect);
t_jsurface *patcherview_getzoomedimage(t_patcherview *x, const t_rect *rect, const double *zoom);
// "doexportimage" file-or-none dpi x y width height: the area (empty: the
// selected boxes' span, or all boxes') at the view's zoom written as a PNG
// file (no name: the save dialog's for "NAME.png"); dpi 0 or less: the
// preference "export_dpi".
long patcherview_doexportimage(t_patcherview *x, t_symbol *s, long ac, t_atom *av);
t_jsurface *patcherview_getboximage(t_patcherview *x, t_object *box, const t_rect *rect);
// patcherview_boxes.cpp: box layers, file drags, mouse listeners.
t_ptr_int patcherview_addmouselistener(t_patcherview *x, t_object *o);
t_ptr_int patcherview_removemouselistener(t_patcherview *x, t_object *o);
t_ptr_int patcherview_invalidateboxlayer(t_patcherview *x, t_object *box, t_symbol *name);
t_ptr_int patcherview_removeboxlayer(t_patcherview *x, t_object *box, t_symbol *name);
void *patcherview_getboxlayer(t_patcherview *x, t_object *box, t_symbol *name);
t_ptr_int patcherview_invalidateallboxlayers(t_patcherview *x, t_object *box);
t_ptr_int patcherview_isinterestedinfiledrag(t_patcherview *x, t_pt *pt, long count, t_atom *av);
t_ptr_int patcherview_dragenter(t_patcherview *x, t_pt *pt, long count, t_atom *av);
t_ptr_int patcherview_dragmove(t_patcherview *x, t_pt *pt, long count, t_atom *av);
t_ptr_int patcherview_dragexit(t_patcherview *x, t_pt *pt, long count, t_atom *av);
t_ptr_int patcherview_dropfiles(t_patcherview *x, t_pt *pt, long count, t_atom *av);
// Deletes the view's mouse listeners.
void patcherview_freemouselisteners(t_patcherview *x);
// patcherview_editbox.cpp: editing a box's text, and a new object box made
// where the empty canvas was double-clicked.
void patcherview_begineditbox(t_patcherview *x, long ac, t_atom *av);
void patcherview_endeditbox(t_patcherview *x);
void patcherview_seteditboxhighlightedregion(t_patcherview *x, long ac, t_atom *av);
void patcherview_seteditboxcaretposition(t_patcherview *x, long ac, t_atom *av);
void patcherview_insertboxtext(t_patcherview *x, t_object *box, const char *text);
void patcherview_objectpalette(t_patcherview *x, t_symbol *s, long ac, t_atom *av);
// patcherview_commands.cpp: the editing commands and their dispatch.
// Offers the command to the owner first (its answer counts when it sets
// the result to a nonzero long), else runs the view's own command; 0 for a
// name that is neither.
t_err patcherview_command(t_patcherview *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
// "command" and "anything": the same, without a result.
void patcherview_anything(t_patcherview *x, t_symbol *s, long ac, t_atom *av);
// Registers a command with its enabler, dispatched by patcherview_command.
t_err patcherview_addcommand(t_class *c, method command, method enabler, const char *name);
// Registers the view's own command of that name; -1 for no such command.
t_err patcherview_addcommand_named(t_class *c, const char *name);
// patcherview_undo.cpp: registers "undo" and "redo": the edited text's
// own history, else the patcher's edit controller.
void patcherview_addundocommands(t_class *c);
// patcherview_forward.cpp: what the view passes on, and the file types.
t_ptr_int patcherview_savewindow(t_patcherview *x, void *p, t_symbol *s);
void patcherview_window(t_patcherview *x, t_object *sender, short count, t_atom *av);
void patcherview_window_typed(t_patcherview *x, t_symbol *s, long ac, t_atom *av);
t_ptr_int patcherview_fullscreen(t_patcherview *x, t_object *sender, long flag);
t_ptr_int patcherview_topmost(t_patcherview *x, t_object *sender, long flag);
t_ptr_int patcherview_extension(t_patcherview *x, char *text, long value);
t_ptr_int patcherview_ownerdrawsresizer(t_patcherview *x);
void *patcherview_getsyswind(t_patcherview *x);
t_ptr_int patcherview_wclose(t_patcherview *x);
void patcherview_recreate_invis(t_patcherview *x);
void patcherview_recreate_vis(t_patcherview *x);
void patcherview_atbclick(t_patcherview *x, long px, long py);
// A new list (freed by the caller) of the types the document is saved as;
// -1 for a null argument.
t_err patcherview_gettypelist(t_patcherview *x, long *count, t_fourcc **types);
// ".zunpat", or ".zunhelp" for an old-format help file not saved since.
t_err patcherview_getdefext(t_patcherview *x, char *ext);
t_err patcherview_getdeftype(t_patcherview *x, t_fourcc *type);
// patcherview_canvasrect.cpp: the visible canvas rectangle, scrolling,
// highlights, focus, drags and the disable screen.
void patcherview_getvisiblecanvasrect(t_patcherview *x, t_rect *r);
// 0, or -1 (nothing changed) for a width or height of 0 or less.
t_err patcherview_setvisiblecanvasrect(t_patcherview *x, const t_rect *r);
void patcherview_scrollto(t_patcherview *x, t_pt *point, long animate);
void patcherview_scrollviewtoshow(t_patcherview *x, t_rect *rect, long animate);
void patcherview_scrollselectedobjectsintoview(t_patcherview *x, long animate);
void patcherview_resizenotify(t_patcherview *x);
void patcherview_visiblecanvasrectnotify(t_patcherview *x);
// The highlight when hold is set, else null.
void *patcherview_tinge(t_patcherview *x, long count, t_atom *av, long scroll, long animate, long hold);
void patcherview_fadetinge(t_patcherview *x, juce::Component *highlight);
void patcherview_findreturnkeypressed(t_patcherview *x);
t_ptr_int patcherview_dragactive(t_patcherview *x, long active);
t_ptr_int patcherview_disableui(t_patcherview *x, long disable);
void patcherview_select(t_patcherview *x);
