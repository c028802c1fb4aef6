// The clue window: the small floating window titled "Clue" that explains
// what the pointer is over (an annotation, a command, a part of the
// editing view), as a heading and a text over a background that tells a
// built-in clue (the system colour) from a text a user wrote (the
// annotation colour). Anything may write into it while it is closed: the
// last heading and text show when it opens. Built-in clues come from
// "zunclues.json" in the "interfaces" folder, looked up by a class name
// and an element id. Main thread.
#pragma once

#include "core/kernel/base/types.h"

// Registers the class "jclue" in "nobox", reads the clues file and defines
// the clue window's preferences; later calls do nothing.
ZUN_EXTERN void jclue_initclass(void);
// Shows heading and text (null: empty). Kind 0 marks a built-in clue, a
// positive kind a user's text, a negative kind keeps the kind shown last.
// Both texts are copied.
ZUN_EXTERN void jclue_writetext(long kind, const char *heading, const char *text);
// Writes the built-in clue of the class's element as a system text; nothing
// when the clues file has no such clue.
ZUN_EXTERN void jclue_writemessage(t_symbol *classname, t_symbol *element);
// The built-in clue of the class's element: 0 with *heading and *text
// pointing at its characters (kept for the whole run), else -1 with both
// left as they were.
ZUN_EXTERN long jclue_getmessage(t_symbol *classname, t_symbol *element, const char **heading, const char **text);
// Empties the heading and the text, keeping the kind.
ZUN_EXTERN void jclue_clear(void);
// Opens the window (making it on first use) without taking the front from
// the active window, and marks it to open at the next start.
ZUN_EXTERN void jclue_show(void);
