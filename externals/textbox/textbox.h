/* What the box classes of the externals folder that show an editable text
   (the message box, the comment) share: a box made from the box dictionary
   a patcher hands over or from the arguments of an old-format box line, its
   text field set up to be edited in place as an object box's is, and a
   body colour attribute. Plug-in code, called from those classes' set-up
   and constructors on the main thread. */
#pragma once

#include "core/kernel/kernel.h"
#include "jpatcherlib/patcher/patcher.h"
#include "jpatcherlib/patcher/file/jpatcher_state.h"

/* Initialises the box header as jbox_new does. The arguments are the
   patcher followed by its box dictionary (a document, a paste), or the
   patcher followed by an old-format box line's arguments: x, y and width,
   a font word (its low 16 bits the size, its high 16 bits an old font
   number), then the text; a leading "twobytecomment" (a "user com" line)
   is passed over. The dictionary's entries then set the class's own
   attributes, and the box's text field is made, ready to be edited in
   place. Returns jbox_new's result. */
long textbox_new(t_jbox *b, long flags, long argc, t_atom *argv);

/* Adds the saved colour attribute "bgcolor" over the four doubles at
   offset in the class's instances, with its default ("R G B A"). */
void textbox_addbgcolor(t_class *c, long offset, const char *defaultcolor);
