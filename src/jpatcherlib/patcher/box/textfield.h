// The text field (C++ only, for the runtime's own layers; main thread): the
// object of class "textfield" (in "nobox") that a box showing editable text
// owns. It keeps the text in a growable buffer with the attributes that
// govern its layout, painting and editing, lays the text out and paints it
// in the context the view paints with, measures it for the box's automatic
// sizing, and reports changes to its box and the patcher once the box has
// set "ready". The box, the box component and its in-box editor reach it
// by message ("settext", "getptr_forview", "getlayoutinfo", "paint", ...);
// plug-ins through the textfield_get_* and textfield_set_* accessors.
#pragma once

#include "core/kernel/base/types.h"

struct _jfont;
struct _jtextlayout;
struct dictionary;

// A new field's "textcolor".
constexpr t_jrgba k_textfield_textcolor = {0, 0, 0, 1};

struct _textfield {
    t_object ob;
    t_object *owner;            // the box that owns the field ("owner", read-only)
    char *text;                 // the UTF-8 text, zero-terminated; owned
    unsigned long capacity;     // the longest text the buffer holds (it has capacity + 1 bytes)
    t_jrgba textcolor;          // "textcolor"
    double textmargins[4];      // "textmargins": left, top, right, bottom
    double linewidth;           // the size of one "M" in the font, as last measured
    double lineheight;
    t_symbol *emptytext;        // "emptytext": shown in grey while the text is empty
    t_object *editview;         // "editview", read-only: the view editing the text, or null
    char editwhenunlocked;
    char editonclick;
    char selectallonedit;
    char noactivate;
    char readonly;
    char wordwrap;
    char useellipsis;
    char autoscroll;
    char wantsreturn;
    char wantstab;
    char autofixwidth;
    char isediting;             // set while an edit view is set
    char underline;
    char dontsave;
    char visible;
    char ready;                 // read-only: until the owner sets it, no change is reported
    char justification;         // justification bits handed to text layout
};
typedef struct _textfield t_textfield;

// Registers the class "textfield" in "nobox"; later calls do nothing. Main
// thread, at start-up.
void textfield_initclass(void);

// A new field for the owner box (the first atom, an object), its text set
// from the "text" of the dictionary in the second atom when there is one;
// null, with a console line, without an owner or memory.
t_textfield *textfield_new(t_symbol *s, long argc, t_atom *argv);

// ---- The text. Each reports the change to the box once the field is ready.
// Replaces the text: 0; -1 for a null field or text; -4 without memory, the
// text and capacity left as they were.
t_err textfield_settext(t_textfield *x, const char *text);
// Appends (prepends) the text, growing the buffer to fit: 0, or -1 for null
// arguments or without memory (nothing changed).
t_err textfield_appendtext(t_textfield *x, const char *text);
t_err textfield_prependtext(t_textfield *x, const char *text);
// The buffer and its capacity (size may be null): 0, -1 for null arguments.
t_err textfield_gettextptr(t_textfield *x, char **text, long *size);
// The text buffer, null for a null field.
char *textfield_getptr(t_textfield *x);
// The text the view shows: in an unlocked view a box's frozen text, else
// the field's own.
const char *textfield_getptr_forview(t_textfield *x, t_object *view);
// Makes the buffer hold size + 1 bytes (the text cut to size): 0, or -1 for
// a null field or without memory (buffer and text kept).
t_err textfield_resizetextbuffer(t_textfield *x, long size);

// ---- Editing, layout and painting.
// The view editing the text, or null when editing ends; "isediting" follows.
void textfield_seteditview(t_textfield *x, t_object *view);
// A new font (the caller's): the box's, underlined with "underline".
struct _jfont *textfield_createfont(t_textfield *x);
// A new layout of the text for the view into *layout (the caller's): 0, or
// -1 without a result pointer, layout or font.
t_err textfield_newtextlayout(t_textfield *x, t_object *view, struct _jtextlayout **layout);
// Draws the text into the view's current context, except in the view that
// edits it.
void textfield_paint(t_textfield *x, t_object *view);
// Measures the text wrapped to *width less the margins: the text's width
// and height with the margins, its lines, and the size of one line ("M")
// with the margins. Any pointer may be null.
void textfield_getlayoutinfo(t_textfield *x, long maxlines, double *width, double *height, long *lines,
                             double *linewidth, double *lineheight);
// Measures the text as textfield_getlayoutinfo measures it in a new field
// of the owner box, with the default attributes: for a box whose field is
// still to make.
void textfield_getlayoutinfo_default(t_object *owner, const char *text, long maxlines, double *width, double *height,
                                     long *lines, double *linewidth, double *lineheight);
// Stores the text under "text"; nothing for a null dictionary.
void textfield_appendtodictionary(t_textfield *x, struct dictionary *d);
