// The global zun object: the one system-wide receiver of control messages,
// bound to the symbol "zun". Its attributes carry the state other parts watch
// (front window, main-thread event interval, the font panel's choice, the
// quitting flag) and the preferences; its messages change the program's
// settings and drive the scheduler's throttles. Made in start-up step 11.
#pragma once

#include "core/kernel/base/types.h"

struct _zun {
    t_object z_ob;
    t_object *activewindow;           // the front window's object; set by the window system
    t_atom_long eventinterval;        // period of the main-thread timer in ms; 2 when made
    t_symbol *fontpanelfontname;      // the font panel's choice: name, size, face, colour
    t_atom_float fontpanelfontsize;
    char fontpanelfontface;
    double fontpanelfontcolor[4];
    t_atom_long quitting;             // 1 while the quit sequence closes windows
};
typedef struct _zun t_zun;

// The shell's part of start-up step 11: the zun class and the single zun
// object (bound to "zun", registered in "nobox"), the binding of
// "g_zun_newest" and the preference defaults (the step's other parts, the
// creation object and the cord class, are steps of the built-in objects and
// of the kernel). Main thread.
ZUN_EXTERN void m_obj_init(void);
// Makes and registers the class "zun" with its messages, attributes and
// preference attributes. Called by m_obj_init; later calls do nothing.
ZUN_EXTERN void zun_initclass(void);
// A new zun object: no front window, event interval 2.
ZUN_EXTERN t_zun *zun_new(void);
// The zun object (the thing bound to "zun"), or null before start-up.
ZUN_EXTERN t_object *zun_object(void);
// Setter of "activewindow": stores the object of the first atom.
ZUN_EXTERN t_err zun_attr_setactivewindow(t_zun *x, void *attr, long ac, t_atom *av);

// ---- Settings the messages keep (readers elsewhere use these) ----

// The sleep value ("setsleep"; start-up sets 2 at its end). Any thread.
ZUN_EXTERN void zun_sleep_set(long value);
ZUN_EXTERN long zun_sleep_get(void);
// The refresh-enabled flag ("enablerefresh", message and preference).
ZUN_EXTERN void zun_refreshenabled_set(long value);
ZUN_EXTERN long zun_refreshenabled_get(void);
// The save dialog starts at the file's folder ("setdlgtofilepath" and the
// preference "savedialogshowsfilelocation").
ZUN_EXTERN void zun_savedialogfilepath_set(long value);
ZUN_EXTERN long zun_savedialogfilepath_get(void);
// The four editing flags, by their preference names ("autoboxedit_patching",
// "autoboxedit_presentation", "selecttextonclick_patching",
// "selecttextonclick_presentation"); unknown names read 0.
ZUN_EXTERN void zun_editflag_set(const char *name, long value);
ZUN_EXTERN long zun_editflag_get(const char *name);
// The fix-width ratio of boxes fitted to their text (1.0 at start).
ZUN_EXTERN void zun_fixwidthratio_set(double value);
ZUN_EXTERN double zun_fixwidthratio_get(void);
// Default patcher size (600 by 400 at start).
ZUN_EXTERN long zun_defaultpatcherwidth(void);
ZUN_EXTERN long zun_defaultpatcherheight(void);
// Flags read by the file layer, loaders and menus.
ZUN_EXTERN long zun_pathcache_enabled(void);
ZUN_EXTERN long zun_notypeinfo(void);
ZUN_EXTERN long zun_cfmobjects_disabled(void);
ZUN_EXTERN long zun_debugipc(void);
// The load-bang override flag ("setoption noloadbangdisable").
ZUN_EXTERN void noloadbangdisable_set(long flag);
ZUN_EXTERN long noloadbangdisable_get(void);
// The separator text of named paths: "::", or "/" after the symbol "osc".
ZUN_EXTERN const char *zun_pattr_separator_get(void);
ZUN_EXTERN void zun_pattr_separator(t_symbol *s);

// ---- Overdrive ----

// Applies an overdrive state: the scheduler switches (sched_preempt) and the
// setting is stored. The "overdrive" preference's notifier. Any thread.
ZUN_EXTERN void zun_overdrive(long on);
// The overdrive lock of the message debugger: the first lock saves the
// state; nested locks and unlocks move it as their flags ask; the last
// unlock restores the saved state. Return 0.
ZUN_EXTERN long zun_lockoverdrive(t_zun *x, long flag);
ZUN_EXTERN long zun_unlockoverdrive(t_zun *x, long flag);
// "setoption" (option name, value): the options of the settings table.
ZUN_EXTERN long menu_setoption(t_zun *x, t_symbol *s, long ac, t_atom *av);

// ---- URLs for the system's browser.
// Copies src into dst (size bytes with the terminating zero), each byte
// below 32 or above 126, blank, "<", ">", "#", "{", "}", "|", "\", "^",
// "~", "[", "]", "%", "(" or ")" as a percent sign and two upper-case hex
// digits. 0, or -1 for a null pointer or when dst is too small (dst then
// holds what fitted).
ZUN_EXTERN long zun_urlencode(const char *src, char *dst, long size);
// The file URL of a path into dst (size bytes): "file://" and a slash path
// with its slashes, or "file:///" and a colon path ("Volume:folder:file")
// with colons as slashes and slashes as "%2F"; other bytes encoded as
// zun_urlencode does. 0, or -1 for a null pointer or when dst is too small.
ZUN_EXTERN long zun_localpath2url(const char *src, char *dst, long size);

