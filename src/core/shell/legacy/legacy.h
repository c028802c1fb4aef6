// Entry points kept from the system's earlier generation so that old
// plug-ins and old code paths keep working: the box colour table's file, the
// old colour and cursor calls, the keyboard's state as a key map, the text
// window's rectangles, live controls that show 32-bit values on 16-bit
// controls, printing an editor's text and the alert for out-of-date
// plug-ins. Calls that no longer act either do nothing, answer a fixed
// value, or post an internal error made of their name and ": not
// supported". The records the platform kept (windows' port bounds,
// controls, an editor's text) are records of this layer's own here. Main
// thread unless a call says otherwise.
#pragma once

#include <stdint.h>

#include "core/kernel/base/legacycolor.h"
#include "core/kernel/base/types.h"
#include "jpatcherlib/graphics/jgraphics_types.h"

struct binbuf;
struct _sketch_native_image;

// ---- Box colours and the palette (the palette, patcher_getcolor and
// boxcolor_rgb2index are the kernel's, legacycolor.h).
// The count of displays old plug-ins read: 1 from start-up.
ZUN_EXTERN long g_zun_devicecount;
// Start-up: the device count, then "zunboxcolors.txt" read from the
// preferences folder (each line a "boxcolor" message to the zun object).
ZUN_EXTERN void boxcolor_init(void);
// Stores the colour as entry index (1 to 15; other indexes do nothing) and,
// with save set, writes the file.
ZUN_EXTERN void boxcolor_setcolor(long index, const RGBColor *color, long save);
// Writes "zunboxcolors.txt": sixteen "boxcolor" lines, index then the high
// bytes of red, green and blue, then 0. Nothing without a preferences folder.
ZUN_EXTERN void boxcolor_saveprefs(void);
// Posts "box_getcolor: we need a simple way to do this." and copies entry
// index (0 to 15; black for another).
ZUN_EXTERN void box_getcolor(t_object *box, long index, RGBColor *color);
// Each posts "NAME: not supported" as an internal error.
ZUN_EXTERN void box_color(t_object *box);
ZUN_EXTERN void forecolor(t_object *x);
ZUN_EXTERN void backcolor(t_object *x);
ZUN_EXTERN void colorinfo(t_object *x);
// Posts "patchline_color: not supported"; 0.
ZUN_EXTERN long patchline_color(t_object *line, long index);
// 1: colour is always in use.
ZUN_EXTERN long usecolor(t_object *x);
ZUN_EXTERN long c_usecolor(void);
// Appends "#B color INDEX", an old-format patcher's box-colour line.
ZUN_EXTERN void box_savecolor(struct binbuf *b, long index);

// A display of the old device list: its bounds on the screen.
typedef struct _legacydevice {
    Rect d_bounds;
    long d_index;      // the display's number
} t_legacydevice;
// The first display whose bounds hold the global point, or null; valid until
// the next call.
ZUN_EXTERN const t_legacydevice *GetDeviceAtPoint(Point pt);
// The screen pixel at global (h, v) as 8-bit red, green, blue (the high bytes
// of 16-bit channels), read from the X server; all 0 off every display.
ZUN_EXTERN void color_getscreen(long h, long v, long *red, long *green, long *blue);

// ---- Cursors: each posts "NAME: not supported" as an internal error.
ZUN_EXTERN void arrowcursor(void);
ZUN_EXTERN void waitcursor(void);
ZUN_EXTERN void editcursor(void);
ZUN_EXTERN void handcursor(void);
ZUN_EXTERN void crosscursor(void);
ZUN_EXTERN void pencilcursor(void);
ZUN_EXTERN void blankcursor(void);
ZUN_EXTERN void fourgrowcursor(void);
ZUN_EXTERN void twogrowcursor(void);
ZUN_EXTERN void diaggrowcursor(void);
ZUN_EXTERN void nocursor(void);
// Types 1 to 10: arrow, wait, edit, hand, cross, pencil, blank, four-grow,
// two-grow and diagonal-grow, as the calls above; other types do nothing.
ZUN_EXTERN void wind_setcursor(long type);
// Moves the pointer to the global point.
ZUN_EXTERN void movecursor(Point pt);
// The same through a pointer; null does nothing.
ZUN_EXTERN void MoveMouseTo(const Point *pt);
// Moves the pointer to the rectangle's middle (halves rounded down).
ZUN_EXTERN void MoveToCenter(Rect r);

// ---- The keyboard as a 128-bit key map: key k is bit k % 8 of byte k / 8.
// Key 55 is Command (Ctrl), 56 Shift, 57 Caps Lock, 58 Option (Alt), 59
// Control (Super), 47 the period; the others follow the platform's key
// codes. Read from the X server; nothing is down without a display.
typedef unsigned char t_keymap[16];
ZUN_EXTERN void InterruptGetKeys(t_keymap keys);
// 1 when the key (0 to 127) is down; 0 for other codes.
ZUN_EXTERN long IsKeyDown(long key);
ZUN_EXTERN long CmdKeyDown(void);      // 256 with Command down, else 0
ZUN_EXTERN long ShiftKeyDown(void);    // 512 with Shift
ZUN_EXTERN long AlphaLockDown(void);   // 1024 with Caps Lock
ZUN_EXTERN long OptionKeyDown(void);   // 2048 with Option
ZUN_EXTERN long CtrlKeyDown(void);     // 4096 with Control
// The sum of the five above.
ZUN_EXTERN long CurrentOptionKeysDown(void);
// 1 when, of the keys 32 to 63, exactly Command and the period are down.
ZUN_EXTERN long CmdPeriodDown(void);
// 1 when any key is down.
ZUN_EXTERN long AnyKeyDown(void);
// Sixtieths of a second of a monotonic clock, raised where needed so that
// each result is greater than the one before. Any thread.
ZUN_EXTERN uint32_t UniqueTickCount(void);
// The event queue starts by itself: these do nothing.
ZUN_EXTERN void EventStartHack(void);
ZUN_EXTERN void StartCursorCheckTask(void);
ZUN_EXTERN void CursorVBL(void);
ZUN_EXTERN void StopCursorCheckTask(void);
ZUN_EXTERN void CallCrsr(void);

// ---- Other entry points.
ZUN_EXTERN void hilite_clearall(void);
ZUN_EXTERN void hilite_settarget(t_object *x);
ZUN_EXTERN void notify_free(t_object *x);
// Posts "inspector_open() no longer supported" from the object.
ZUN_EXTERN void inspector_open(t_object *x, ...);
// Post their internal errors: "plug_setloopfun: no longer supported in zun
// 5." and "drawstr: no longer supported".
ZUN_EXTERN void plug_setloopfun(t_object *x);
ZUN_EXTERN void drawstr(t_object *x);
ZUN_EXTERN void GWorldFromPict(void);
// The pixels of the offscreen world (a native image), copying nothing; null
// for none. The port is not used.
ZUN_EXTERN void *CopyFromGWorld(struct _sketch_native_image *world, void *port);
// Shows (nonzero) or hides every window's menu bar.
ZUN_EXTERN void ToggleMenuBar(long show);
// The box's scripting name into *name; 0, or -1 for a null box or name.
ZUN_EXTERN long patcher_boxname(t_object *patcher, t_object *box, t_symbol **name);
// What an out-of-date plug-in says of itself.
typedef struct _vstpluginfo {
    char v_name[256];   // its own name; empty: the name it was loaded by
} t_vstpluginfo;
// For a plug-in: the alert "The plug-in NAME needs to be updated for Korrim
// 3.0" through the dialog service; 0 in every case.
ZUN_EXTERN long vstplug_load(void *plugin, const char *name, void *options, const t_vstpluginfo *info);

// ---- Text windows: a window's port bounds, as the rectangles of its parts.
typedef struct _legacywindow {
    Rect w_portrect;    // top and left 0, bottom the height, right the width
} t_legacywindow;
// The 14 by 14 grow square in the bottom-right corner.
ZUN_EXTERN void CalcGrowIconRect(const t_legacywindow *w, Rect *out);
// The text's area: right of the scroll bar and above the other, inset by 3.
ZUN_EXTERN void CalcTextRect(const t_legacywindow *w, Rect *out);
// which 0: the vertical scroll bar; 1: the horizontal one; else out stays.
ZUN_EXTERN void CalcScrollBarRect(const t_legacywindow *w, long which, Rect *out);
// The window manager draws the grow box: nothing to draw.
ZUN_EXTERN void MyDrawGrowIcon(const t_legacywindow *w, long validate);

// ---- Live controls: 32-bit values shown on a control of 16-bit range.
typedef struct _legacycontrol {
    short c_value, c_min, c_max;   // the control's own
    void *c_refcon;                // the live record while attached
} t_legacycontrol;
// The live record from the control's value and range; 0, or -108 without memory.
ZUN_EXTERN long LCAttach(t_legacycontrol *c);
// Frees the record; 0.
ZUN_EXTERN long LCDetach(t_legacycontrol *c);
// Clamps the value to the record's range, stores it and shows it on the
// control in proportion (the control's minimum when the range is empty).
ZUN_EXTERN void LCSetValue(t_legacycontrol *c, long value);
ZUN_EXTERN void LCSetMin(t_legacycontrol *c, long min);
ZUN_EXTERN void LCSetMax(t_legacycontrol *c, long max);
ZUN_EXTERN long LCGetValue(t_legacycontrol *c);
ZUN_EXTERN long LCGetMin(t_legacycontrol *c);
ZUN_EXTERN long LCGetMax(t_legacycontrol *c);
// The record's value from the control's (its minimum when the control's
// range is empty).
ZUN_EXTERN void LCSynch(t_legacycontrol *c);
ZUN_EXTERN long MySendControlMessage(void);

// ---- Printing an editor's text, one page a call, onto a drawing context.
typedef struct _edprint {
    const char *e_text;     // the editor's whole text (the caller's), lines ended by 13
    long e_length;
    // Kept between the pages of one printing; zeroed before the first.
    char *e_copy;
    long e_at;
    double e_tabwidth, e_lineheight;
    long e_linesperpage;
} t_edprint;
// Draws page *page (from 1) into the page's rectangle; *page becomes the
// next page's number, or -1 after the last (the copy is released then).
ZUN_EXTERN void ed_doprint(t_edprint *e, const t_rect *pagerect, long *page, t_jgraphics *g);
// 1 for the character 13.
ZUN_EXTERN long ed_isreturnchar(long c);
// Draws one line from x at y, tab stops every tab width from the margin.
ZUN_EXTERN void ed_drawtextline(t_jgraphics *g, const char *text, long length, double x, double y,
                                double margin, double tabwidth);
