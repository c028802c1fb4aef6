// The web view box's record and the calls its files share with each other
// and with its components. Not offered to plug-ins; may change. C++ only.
#pragma once

#include <string>
#include <vector>

#include "core/kernel/base/types.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/web/box/jweb_runtime.h"
#include "jpatcherlib/web/jweb_history.h"

struct linklist;
class MyWebComponent;

// The operations broadcast to a box's components (the action byte).
enum {
    JWEB_ACTION_NONE = 0,
    JWEB_ACTION_NAVIGATE = 1,
    JWEB_ACTION_BACK = 2,
    JWEB_ACTION_FORWARD = 3,
    JWEB_ACTION_RELOAD = 4,
    JWEB_ACTION_SHOW = 5,
    JWEB_ACTION_HIDE = 6,
    JWEB_ACTION_FINDNEXT = 7,
    JWEB_ACTION_FINDPREV = 8,
    JWEB_ACTION_COPY = 9,
};

// The "jweb" box, its box header first.
typedef struct _jweb {
    t_jbox w_box;
    void *w_outlet;                    // the one, untyped outlet
    t_symbol *w_url;                   // "url": what the box shows or loads; empty at first
    t_symbol *w_shownurl;              // the address the box's views were last told to show; null at first
    t_symbol *w_title;                 // the page's title; emptied by every load
    struct linklist *w_components;     // MyWebComponent *, one per view, in the views' order (not owned)
    char w_action;                     // JWEB_ACTION_*, while the components are walked
    char w_scrollbars;                 // "scrollbars"
    char w_res_report;                 // "res_report"
    char w_autosize;                   // "autosize"
    double w_margins[2];               // width and height margins, from when autosize was switched on
    t_jweb_history_state w_history;    // the history list and the back-forward stack
    t_symbol *w_prevurl;               // url and title before the current load
    t_symbol *w_prevtitle;
    t_symbol *w_pendingurl;            // asked for while no view showed the box; null when none
    char w_patcher_title;              // "patcher_title"
    t_symbol *w_patcher_title_prefix;  // "patcher_title_prefix"
    char w_enablefind;                 // "enablefind"
    t_object *w_findview;              // the view whose find bar serves the box, or null
    char *w_findtext;                  // a copy of that find bar's text, or null
} t_jweb;

// Registers the class "jweb" (and the history entry's class). Main thread, once.
void jweb_initclass(void);

// Loads an address as "read" does (the empty symbol: a blank page).
void jweb_read(t_jweb *x, t_symbol *address);
// Applies the box's current action to one component.
void jweb_do(MyWebComponent *c, t_jweb *x);
// 1 when the box's "hidden" attribute is set.
long jweb_ishidden(t_jweb *x);
// Updates the patcher's title from the page's title, when "patcher_title" is on.
void jweb_patcher_title(t_jweb *x);

// The controller's callbacks, with the box as context.
void jweb_titlecallback(void *box, const char *title);
void jweb_resourcecallback(void *box, long requested, long finished, long failed);
void jweb_historycallback(void *box, const char *address);
void jweb_errorcallback(void *box, const char *description);
void jweb_zunurlcallback(void *box, long flag, const char *text);
void jweb_gonecallback(void *box);

// A link's text into a message: flag 1 sends "zunmessage" with the
// elements out of the outlet, flag 0 sends the first element as a message
// with the others to the zun object. The text is at most 1,023 bytes.
void jweb_zunmessage(t_jweb *x, long flag, const char *text);
// jweb_link_elements and jweb_link_atom are in jweb_runtime.h.
