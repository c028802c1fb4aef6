// The program's alerts: the yes/no/cancel question, the save-changes question
// of a window and the standard alert with an explanation. All go through the
// dialog service; texts are cut to 255 characters. Main thread.
#pragma once

#include "core/kernel/base/post.h"
#include "core/kernel/base/types.h"

// Most characters of an alert's texts.
#define ADVISE_MAXLEN 255

// Set by wind_nocancel: the next question has no Cancel button; that question
// clears it.
ZUN_EXTERN char g_zun_advise_nocancel;

// The question alert with a printf-style message: 1 yes, 2 no, 3 cancel.
ZUN_EXTERN long advise(const char *fmt, ...) ZUN_PRINTF(1, 2);
// The same with a finished message (further arguments are not used).
ZUN_EXTERN long advise_guts(const char *message, ...);
// Asks whether to save a window's changes: 1 Save, 2 Don't Save, 3 Cancel.
// A window without a system window is asked with the question alert.
ZUN_EXTERN long wind_advise(t_object *w, const char *fmt, ...) ZUN_PRINTF(2, 3);
// The standard alert from UTF-8 texts, each may be null: the default button
// (the default title, "OK" when null or empty) is 1, a Cancel button (only
// when the cancel title is not null; "Cancel" when empty) is 2, a third button
// (only with a non-empty other title) is 3. Returns the button chosen, or 0
// when there is no message or the alert cannot be made.
ZUN_EXTERN long advise_explain(const char *message, const char *explanation, const char *defaulttitle,
                               const char *canceltitle, const char *othertitle);
// The next question alert has two buttons (yes, no) only.
ZUN_EXTERN void wind_nocancel(void);
