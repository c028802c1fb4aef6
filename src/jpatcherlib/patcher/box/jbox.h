// The box header: what every object shown in a patcher as a box of its own
// carries right after its object header, and the four calls that make a
// class a box class and an instance a box (jbox_initclass, jbox_new,
// jbox_ready, jbox_free). The header's field order and the creation flags
// are part of the plug-in interface. A box class calls jbox_initclass in its
// class set-up, jbox_new first in its constructor, stores itself (or the
// object it holds) as the held object, makes its inlets and outlets and
// calls jbox_ready; its free method calls jbox_free first.
//
// Boxes are made, changed and freed on the main thread; only the redraw
// requests (jbox_order.h) may come from any thread.
#pragma once

#include "core/kernel/base/types.h"
#include "jpatcherlib/patcher/geometry.h"

struct _jpatcher;
struct atombuf;

// Creation flags: one word passed to jbox_initclass (class set-up) and
// jbox_new (instance set-up); each bit selects attributes or sets a byte.
enum ZUN_ENUM_TYPE(long) {
    BOXFLAG_DRAWFIRSTIN = 0x1,       // the held object's own inlet is the box's inlet 0
    BOXFLAG_NOFRAME = 0x2,           // the box draws no frame
    BOXFLAG_DRAWINLAST = 0x4,        // locked views draw frame and ports after the class's paint
    BOXFLAG_NOGROW = 0x10,           // sizing-handle policies
    BOXFLAG_GROWY = 0x20,
    BOXFLAG_GROWBOTH = 0x40,
    BOXFLAG_IGNORECLICK = 0x80,      // clicks pass through; "ignoreclick" read-only, default 1
    BOXFLAG_CANHILITE = 0x100,       // the box can take the keyboard focus
    BOXFLAG_BACKGROUND = 0x200,      // the box starts in the background layer
    BOXFLAG_TEXTFIELD = 0x800,       // a text field, font attributes and text messages
    BOXFLAG_MOUSEDRAGDELTA = 0x1000, // drags reported as deltas
    BOXFLAG_COLOR = 0x2000,          // the "color" attribute
    BOXFLAG_BOXTEXT = 0x4000,        // an empty box text is made
    BOXFLAG_LOCKEDPORTS = 0x8000,    // ports drawn also when locked
    BOXFLAG_DRAWBODY = 0x10000,      // the body colour is filled behind the paint
    BOXFLAG_INSPECTBOX = 0x20000,    // the inspector shows the box itself
    BOXFLAG_FONTATTRS = 0x40000,     // font attributes without a text field
    BOXFLAG_FIXWIDTH = 0x80000,      // the "bfixwidth" message
};

// The box header, in this order (the class's own fields follow it).
struct _jbox {
    t_object b_ob;                   // object header
    void *b_obex;                    // the object's extension table
    struct _jpatcher *b_patcher;     // the patcher that contains the box
    t_rect b_patching_rect;          // patching layout, canvas units
    t_rect b_presentation_rect;      // presentation layout; all 0 when not in it
    t_symbol *b_varname;             // scripting name; the empty symbol when none
    t_symbol *b_id;                  // id in the patcher ("obj-%ld"), unique there
    t_object *b_heldobject;          // the object whose ports the box shows, or null
    t_object *b_textfield;           // the text field, or null (jbox_get_textfield makes one still to make)
    t_symbol *b_fontname;            // font name
    double b_fontsize;               // font size in points
    char *b_hint;                    // owned hint text, or null
    t_jrgba b_color;                 // box colour; white at creation
    int32_t b_textfieldstate;        // how a text field still to make is made; 0 when none is
    int32_t b_reserved1;             // not used by the box
    struct atombuf *b_boxtext;       // the box text, or null
    uint32_t b_tempmarks;            // mark bits of bulk operations
    char b_redrawpending;            // 0 none, 1 contents, 2 full (any thread)
    char b_hidden;                   // hidden when locked
    char b_canhilite;                // can take the keyboard focus
    char b_background;               // in the background layer
    char b_ignoreclick;              // ignores clicks when locked
    char b_bogus;                    // a placeholder for what could not be made
    char b_drawfirstin;              // the held object's own inlet is inlet 0
    char b_drawframe;                // draws its frame
    char b_growy;                    // sizing-handle policies
    char b_growboth;
    char b_nogrow;
    char b_drawinlast;               // frame and ports drawn after the paint when locked
    char b_paintoverchildren;        // paints over the component's children
    char b_mousedragdelta;           // drags reported as deltas
    char b_presentation;             // part of the presentation layout
    char b_lockedports;              // ports drawn also when locked
    char b_draghover;                // a drag is over the box
    char b_drawbody;                 // the body colour is filled behind the paint
    char b_hinttrack;                // hint tracking
    char b_fontface;                 // 0 regular, 1 bold, 2 italic, 3 bold italic
    char *b_annotation;              // owned annotation text, or null
    char b_opaque;                   // paints its whole rectangle
    char b_useimagebuffer;           // paint cached in an image layer
    char b_inspectbox;               // the inspector shows the box itself
    char b_editactive;               // an inspector edit is in progress
    t_symbol *b_prototypename;       // prototype the box came from; empty when none
    int32_t b_reserved2;             // not used by the box
    t_object *b_dropview;            // view of a drop in progress, or null
};
typedef struct _jbox t_jbox;

// What a view draws a box with; jbox_getdrawparams fills it.
struct _jboxdrawparams {
    float d_inletheight;
    float d_inletvoffset;            // distance of the inlets below the top edge
    float d_outletheight;
    float d_outletvoffset;           // distance of the outlets above the bottom edge
    float d_reserved;                // not filled by the defaults
    float d_cornersize;              // radius of the rounded frame corners
    float d_borderthickness;         // 0 when the box draws no frame
    t_jrgba d_bordercolor;
    t_jrgba d_boxfillcolor;          // the body colour
};
typedef struct _jboxdrawparams t_jboxdrawparams;

// The box most recently finished by jbox_ready (main thread).
ZUN_EXTERN t_object *g_zun_newest_box;

// ---- Class and instance set-up.
// Makes the class a box class: user-interface flag, extension at b_obex, the
// box attributes and messages that the flags select. Once per class, before
// class_register. Returns 0.
ZUN_EXTERN long jbox_initclass(t_class *c, long flags);
// Initialises a freshly allocated box from its flags and arguments: the
// patcher and box dictionary (argv[0] the dictionary for classes made from a
// dictionary, else argv[0] the patcher and argv[1] the dictionary), links it
// into the patcher. Main thread; returns 0.
ZUN_EXTERN long jbox_new(t_jbox *b, long flags, long argc, t_atom *argv);
// Finishes a box once its class has made its ports: frozen attributes, port
// positions, size constraints, the "newobject" notification.
ZUN_EXTERN void jbox_ready(t_jbox *b);
// Tears the box header down (notifies "free", leaves the patcher, frees the
// texts); the class's free method calls it first.
ZUN_EXTERN void jbox_free(t_jbox *b);

// ---- What the box stands for.
// The held object, or the box itself when it holds none.
ZUN_EXTERN t_object *jbox_getobject(t_jbox *b);
// The class name of jbox_getobject; the empty symbol for null.
ZUN_EXTERN t_symbol *jbox_getclassname(t_jbox *b);
// The file name of the held object's class.
ZUN_EXTERN t_symbol *jbox_getclassfilename(t_jbox *b);
// 1: the object carries a box header (the class answers for its own objects).
ZUN_EXTERN long jbox_isjbox(t_object *x);
// The description symbol of the box (attribute "description").
ZUN_EXTERN t_symbol *jbox_getdescription(t_jbox *b);
// Fills the drawing parameters from the patcher's defaults, then lets the
// class's "getdrawparams" change them.
ZUN_EXTERN void jbox_getdrawparams(t_jbox *b, t_object *view, t_jboxdrawparams *params);
// The placeholder byte.
ZUN_EXTERN long jbox_get_bogus(t_jbox *b);
// Copies the process-wide placeholder colour.
ZUN_EXTERN void jbox_get_boguscolor(t_jbox *b, t_jrgba *rgba);
// Posts "jbox: varname=[%s] zunclass=[%s] background=[%d]".
ZUN_EXTERN void jbox_dump(t_jbox *b);

// ---- Attributes with side effects (the setters the attribute table uses).
// Gives the box a scripting name unique in its patcher ("[n]" appended when
// taken, the renaming logged); notifies "varname_unset" and "varname_set".
ZUN_EXTERN void jbox_setname(t_jbox *b, t_symbol *name);
// A scripting name from the class name that no box of the patcher has.
ZUN_EXTERN t_symbol *jbox_uniqueboxname(t_jbox *b);
// The scripting name; the empty symbol when none.
ZUN_EXTERN t_symbol *jbox_get_varname(t_jbox *b);
// The box's id symbol.
ZUN_EXTERN t_symbol *jbox_get_id(t_jbox *b);
// The patcher the box lies in.
ZUN_EXTERN struct _jpatcher *jbox_get_patcher(t_jbox *b);
// The held object, or the box itself (as jbox_getobject).
ZUN_EXTERN t_object *jbox_get_object(t_jbox *b);
// Stores a copy of the hint text (empty or null clears it).
ZUN_EXTERN void jbox_set_hintstring(t_jbox *b, const char *s);
// The hint text; the empty text when none (the box's).
ZUN_EXTERN const char *jbox_get_hintstring(t_jbox *b);
// Stores a copy of the annotation text and notifies "annotation".
ZUN_EXTERN void jbox_set_annotation(t_jbox *b, const char *s);
// The annotation text; the empty text when none (the box's).
ZUN_EXTERN const char *jbox_get_annotation(t_jbox *b);
// Sets the hidden byte (any nonzero value stores 1) and notifies "hidden".
ZUN_EXTERN void jbox_set_hidden(t_jbox *b, long way);
// Moves the box into or out of the background layer; notifies "background".
ZUN_EXTERN void jbox_set_background(t_jbox *b, long way);
// Adds the box to the presentation (copying its patching rectangle) or takes
// it out (zero rectangle); notifies "presentation" when the value changes.
ZUN_EXTERN void jbox_set_presentation(t_jbox *b, long way);
// Sets the box colour and notifies "color".
ZUN_EXTERN void jbox_set_color(t_jbox *b, const t_jrgba *color);
// Copies the box colour.
ZUN_EXTERN void jbox_get_color(t_jbox *b, t_jrgba *color);
// The text field, made now when the box has one still to make; null for a
// box without one. Main thread.
ZUN_EXTERN t_object *jbox_get_textfield(t_jbox *b);
// Fills the colour from the 16-entry box palette by a 1-based index (the
// first entry for an index outside 1 to 16).
ZUN_EXTERN void set_jrgba_from_boxcolor_index(long index, t_jrgba *color);
