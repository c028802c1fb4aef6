// The application shell's state, settings and alerts that the libraries
// below it read: whether a quit is on and leaving a nested event loop, the
// tracing command's overdrive lock, the Command-period and Command-Shift
// keys, options, preferences
// and object defaults, the main-thread tick, and the alerts of the
// scheduler. The shell answers once its zun object is made. For the
// runtime's own layers, not offered to plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/seams/seam.h"
#include "core/kernel/base/types.h"

struct t_shell_seam {
    // ---- Quitting and nested event loops (the message debugger).
    // Whether a quit is on. Null: never.
    bool (*quitting)(void);
    // Leaves the innermost nested event loop (force: even the outermost).
    // Null: there is no nested loop to leave.
    void (*quit)(long force);
    // Gives back the overdrive lock the tracing command took. Null: nothing
    // to give back.
    void (*unlock_overdrive)(void);

    // ---- Keys and settings.
    // Whether the Command and period keys are down right now. Null: no
    // keyboard, never.
    long (*cmdperioddown)(void);
    // Whether the Command and Shift keys are both down right now (held while
    // a patcher loads, they keep its load-bang objects quiet). Null: no
    // keyboard, never.
    long (*commandshift_down)(void);
    // The "disableschedstop" preference: Command-period does not stop the
    // scheduler. Null: off.
    long (*disableschedstop)(void);
    // Whether a save dialog may start at the document's own folder (the
    // "setdlgtofilepath" setting). Null: off.
    long (*savetofilepath)(void);
    // The "noloadbangdisable" option: load-bang objects bang even with Command
    // and Shift held. Null: off.
    long (*noloadbangdisable)(void);
    // The value of a preference by name ("default_fontname",
    // "default_fontsize", "fixwidthratio", "fixwidthonfontchange"); false
    // when there is none. Null: none (the patchers take their factory values:
    // Arial, 12, 1, 1).
    bool (*preference_get)(t_symbol *name, t_atom *value);
    // Defines a preference on the zun object (name, type, label, style,
    // category, attribute flags, getter, setter, flags: 1 hidden, 2 not
    // saved), taking over the value the preferences file held for the name;
    // the attribute, or null. Null: nothing is defined, and the caller's
    // values stay its defaults.
    t_object *(*preferences_define)(const char *name, const char *type, const char *label, const char *style,
                                    const char *category, long attrflags, method get, method set, long flags);

    // ---- Object defaults.
    // The object-defaults object that patchers attach to. Null: none; default
    // changes never reach patchers.
    t_object *(*defaults_getinstance)(void);
    // The default of an attribute for the object: 0 and atoms (freed by the
    // caller with sysmem_freeptr when *mustfree is set), or -1 when none.
    // Null: no defaults; the attribute's own "defaultname" value is used.
    t_err (*defaults_attr_getvalueof)(t_object *x, t_symbol *attrname, long *ac, t_atom **av, char *mustfree);
    // Sets the attribute to the changed default when it holds the old one
    // (the notification record of "defaultvaluechanged"). Null: nothing.
    void (*defaults_setdefaultvalue)(t_object *x, void *change);
    // Whether the atoms equal the object defaults' value of an attribute that
    // names a default ("defaultname"). Null: the value is compared with the
    // "defaultname" text itself.
    bool (*defaults_comparevalue)(t_object *x, t_symbol *attrname, long ac, t_atom *av);

    // ---- Recent files.
    // Adds a file opened or saved by the user to the recent files. Null: no
    // recent-files list; nothing is recorded.
    void (*recent_add)(const char *name, short path);

    // ---- The main-thread tick.
    // The tick counter (rises once a tick, never negative). Null: no tick,
    // so every load-bang pass runs, however often it is asked for.
    long (*serialno)(void);

    // ---- Alerts.
    // Shows an alert with the text. Null: the text is posted as an error.
    void (*ouchstring)(const char *text);
    // Reports a stack overflow (the scheduler stopped). Null: nothing is
    // shown.
    void (*stackouch)(void);

    // ---- Fonts.
    // The replacement of a font in the font substitution list (*mapped 1),
    // or the font itself (*mapped 0). Null: no substitution list; every
    // name stands for itself.
    t_symbol *(*fontmap_getmapping)(t_symbol *font, long *mapped);

    // ---- Closing windows.
    // Asks whether to save the window's changes, with the question: 1 Save,
    // 2 Don't Save, 3 Cancel. Null: no alerts; 3, so that nothing unsaved
    // is closed.
    long (*window_advise)(t_object *window, const char *question);
    // Ends a request that the next alert have no Cancel button (every close
    // of a window ends it). Null: there are no such requests.
    void (*advise_clearnocancel)(void);
    // The dialog service's text editor window beside the component (a
    // toolkit component, or null), editing the text under the label (UTF-8),
    // Return confirming when flags bit 0 is set: 1 for OK with *answer a new
    // text (sysmem_newptr; the caller frees it), 0 for Cancel. Null: no
    // dialogs; -1, and nothing is edited.
    long (*edittext)(void *place, const char *text, const char *label, long flags, char **answer);

    // ---- The key objects.
    // A key press (release) that no box consumed, for the key and keyup
    // objects: character, platform key code, modifier bits, key code. Null:
    // no key objects; nobody hears keys.
    long (*unicodekeydown)(long character, long keycode, long modifiers, long keycodeindep);
    long (*unicodekeyup)(long character, long keycode, long modifiers, long keycodeindep);

    // ---- The application's string lists.
    // Copies string index (from 1) of list number into text (at most 256
    // bytes); 0, or -1 with an empty text when there is no such list or
    // string. Null: no string lists; every text is empty.
    long (*getstring)(long number, long index, char *text);
};
inline constexpr const char *k_shell_seam_slots[] = {
    "quitting",       "quit",           "unlock_overdrive",         "cmdperioddown",
    "commandshift_down", "disableschedstop", "savetofilepath", "noloadbangdisable", "preference_get",
    "preferences_define",
    "defaults_getinstance",
    "defaults_attr_getvalueof", "defaults_setdefaultvalue", "defaults_comparevalue", "recent_add", "serialno",
    "ouchstring",     "stackouch",      "fontmap_getmapping", "window_advise", "advise_clearnocancel",
    "edittext",       "unicodekeydown", "unicodekeyup", "getstring",
};
ZUN_SEAM_DECLARE(shell, t_shell_seam)
