// The dialog service: every modal question the program asks the user (alerts
// now; open and save dialogs join it as further kinds) goes through here, so
// that tests can script the answers and a run without a display never waits
// for a person.
#pragma once

#include "core/kernel/base/types.h"

// Kinds of question.
enum {
    DIALOG_ALERT = 0,          // a message with up to three buttons
    DIALOG_SAVECHANGES = 1,    // save a window's changes: Save, Don't Save, Cancel
    DIALOG_TEXT = 2,           // a prompt and one text field: Cancel, OK
    DIALOG_BOXEDITOR = 3,      // a box's text in an editor window beside the box: OK, Cancel
};

// Most buttons a question has.
#define DIALOG_MAXBUTTONS 3

// One question. Buttons are numbered from 1; a null title means no button
// of that number. The texts belong to the caller.
typedef struct _dialog_request {
    long d_kind;
    const char *d_message;
    const char *d_explanation;                  // may be null
    const char *d_buttons[DIALOG_MAXBUTTONS];
    long d_default;                             // Return answers it; the answer without a display
    long d_cancel;                              // Escape answers it; 0 for none
    void *d_window;                             // the native window it is about; null: the front one
} t_dialog_request;

// Shows the question and returns the number of the button chosen. A scripted
// answer is taken first; else the display's dialog when the program has one;
// else (no display) the question and its default answer become one console
// line. 0 when the request has no message or no button. Main thread.
ZUN_EXTERN long dialog_ask(const t_dialog_request *r);

// Queues the answer to the next question asked (tests). An answer naming a
// button the question lacks is replaced by the question's default. Any thread.
ZUN_EXTERN void dialog_script(long answer);
// Forgets scripted answers not used yet; returns how many there were.
ZUN_EXTERN long dialog_script_clear(void);
// The number of questions asked since start-up (tests). Any thread.
ZUN_EXTERN long dialog_askedcount(void);

// The display's way of asking: returns a button number, or 0 when it cannot
// show the question (the service then answers as without a display).
typedef long (*t_dialog_backend)(const t_dialog_request *r);
// Installs the display's dialogs (null: none) and returns the previous ones.
// The program installs them when it has a display.
ZUN_EXTERN t_dialog_backend dialog_setbackend(t_dialog_backend fn);

// ---- Text questions (a name to save under, and the like).
// Asks for a text in a dialog titled title that starts with initial; 1
// with the answer in out (size bytes, cut to fit) when the user gave one,
// 0 when the question was cancelled. A scripted text is taken first, then
// the display's text dialog (the one jdialog_showtext shows) asks; without
// either the question is posted and cancelled, so that no run without a
// person waits. Main thread.
ZUN_EXTERN long dialog_asktext(const char *title, const char *initial, char *out, long size);
// Queues the answer to the next text question or text dialog (tests): the
// text, or null to cancel it. Any thread.
ZUN_EXTERN void dialog_script_text(const char *text);

// ---- Text dialogs: a text the user edits, answered OK or Cancel.
// One text dialog. The texts belong to the caller.
typedef struct _dialog_textrequest {
    long t_kind;                 // DIALOG_TEXT or DIALOG_BOXEDITOR
    const char *t_prompt;        // the prompt (DIALOG_TEXT) or the editor's label, UTF-8
    const char *t_text;          // the text the dialog starts with, UTF-8
    void *t_place;               // DIALOG_BOXEDITOR: the box's component the window stands beside
    long t_flags;                // DIALOG_BOXEDITOR: bit 0, Return confirms instead of a new line
} t_dialog_textrequest;

// Shows the text dialog: 1 for OK with *answer a new UTF-8 text (made with
// sysmem_newptr; the caller frees it), 0 for Cancel with *answer null. A
// scripted text (dialog_script_text, then the answers file) is taken first;
// else the display's dialog; else (no display) the question and its default
// text become one console line and the answer is OK with the default text.
// Ticks go on while a dialog is up. Main thread.
ZUN_EXTERN long dialog_edittext(const t_dialog_textrequest *r, char **answer);

// The display's text dialogs: 1 (OK, *answer made with sysmem_newptr), 0
// (Cancel), or -1 when it cannot show the dialog (the service then answers
// as without a display).
typedef long (*t_dialog_textbackend)(const t_dialog_textrequest *r, char **answer);
// Installs the display's text dialogs (null: none); returns the previous ones.
ZUN_EXTERN t_dialog_textbackend dialog_settextbackend(t_dialog_textbackend fn);
