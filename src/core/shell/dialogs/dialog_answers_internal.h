// The answers file of the dialog service, for tests of the whole program:
// not offered to plug-ins; it may change. ZUN_DIALOG_ANSWERS names a text
// file of answers, one a line, taken in order by the questions they fit
// (blank lines and lines starting with "#" are skipped):
//
//   button TITLE     the next question with buttons (an alert, a window's
//                    save question): the button of that title
//   text TEXT        the next text question: OK with TEXT (may be empty)
//   cancel text      the next text question: Cancel
//   open PATH        the next open dialog: that file
//   save PATH        the next save dialog: that file (it need not exist)
//   folder PATH      the next choose-folder dialog: that folder
//   cancel open      (and "cancel save", "cancel folder") that dialog cancelled
//
// The file is read again at each question, so a test may add lines while
// the program runs. Answers scripted in-process (dialog_script) come first.
#pragma once

#include <string>

#include "core/files/io/filedialog_seam.h"

// Takes the first line not taken yet that fits one of the patterns (a
// null-terminated list): a one-word pattern fits a line of that first word,
// with the rest of the line in rest; a pattern of more words fits that
// whole line. False when none fits or no answers file is set. Any thread.
bool dialog_answers_take(const char *const *fits, std::string *rest, std::string *word);

// The file dialogs to install: with an answers file, answers from it first,
// then the display's dialogs (null: none); without one, display itself.
const t_filedialog_seam *dialog_answers_filedialogs(const t_filedialog_seam *display);
