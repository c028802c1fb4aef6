// A new empty text box opened for editing and the text then typed into it
// are one undo step: the user's gesture is "make this box". The controller
// keeps the box made for editing and the step that made it while that step
// is still the last one; committing the box's text takes that step back and
// records one "insertobject" step that removes the box with its text, and
// a box left empty goes without leaving a step. For the runtime's own
// layers, not offered to plug-ins; may change. C++ only.
#pragma once

#include "jpatcherlib/patcher/edit/jpatchercontroller.h"

struct _jbox;

// Notes the box as the new one opened for editing when it is an empty text
// box made by the step the one open transaction will become (not while undo
// or redo replays a step); else forgets any new box.
void jpatchercontroller_notenewbox(t_jpatchercontroller *x, struct _jbox *box, t_jundo_commandgroup *step);
// Forgets the new box (undo and redo, or its text committed).
void jpatchercontroller_forgetnewbox(t_jpatchercontroller *x);
// When the box is the new one and its making is still the last step: takes
// that step off the history and frees it. True when it did.
bool jpatchercontroller_takebackinsertion(t_jpatchercontroller *x, t_object *box);
// When the new box is left empty (the text to commit, or null for its own
// text, is empty): removes it and takes its making back, leaving no step
// behind and the document's dirty state as it was, and answers 1. Any other
// box or text: 0.
long jpatchercontroller_discardnewbox(t_jpatchercontroller *x, t_object *box, const char *text);
