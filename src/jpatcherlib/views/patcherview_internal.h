// The patcher view's record and the operations its files share, for this
// folder and its tests. Not offered to plug-ins; may change. C++ only.
#pragma once

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/kernel/objects/object.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/views/patcherview.h"

class PatcherComponent;
class PatcherviewMouseListener;

// One view: class "patcherview" in "nobox".
struct t_patcherview {
    t_object ob;
    void *obex;                     // the object's extension table
    t_jpatcher *patcher;            // what it shows; cleared when closing frees the patcher
    t_object *owner;                // an object embedding the view, or null
    t_object *holder;               // the window object or other holder; owned
    PatcherComponent *component;    // the editing component; owned
    juce::Component *frame;         // the window frame; owned; none yet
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

// Registers the attributes of the class.
void patcherview_addattributes(t_class *c);
// Registers the box services (layers, file drags, mouse listeners).
void patcherview_addboxservices(t_class *c);
// Deletes the view's mouse listeners.
void patcherview_freemouselisteners(t_patcherview *x);
