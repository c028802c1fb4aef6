// The assistance texts of inlets and outlets of boxes: what the editing view shows
// while the pointer is over a port. A box's class writes its own text with
// its "assist" method, after a prefix naming the box; a class without one
// gets a default text built from its messages. Main thread.
#pragma once

#include "core/kernel/messages/assist.h"
#include "jpatcherlib/patcher/box/jbox.h"

// The size of the text buffers assist_getstring fills. A class's "assist"
// always has at least ASSIST_CLASS_ROOM bytes after the prefix, which is
// cut to leave them.
#define ASSIST_BUFFER_SIZE 1024
#define ASSIST_CLASS_ROOM 512

// The assistance text of inlet (kind 1) or outlet (kind 2) index (from 0) of
// the box into text (ASSIST_BUFFER_SIZE bytes, given empty); for an inlet,
// *cold becomes the class's "inletinfo" answer (0 without one). Nothing
// without an object in the box.
ZUN_EXTERN void assist_getstring(t_jbox *b, long kind, long index, char *text, char *cold);
// The default text of a port of a class without "assist" into text (size
// bytes): the box's description, its scripting name and the port's number
// and types; empty without a description.
ZUN_EXTERN void assist_line1(t_jbox *b, long kind, long index, char *text, long size);
// "(name,name,...)" of the first four messages of the object's class that
// message text can call (numbered inlets' messages and "preset" left out)
// into text (size bytes); 0 and an empty text when there are none, or for
// a patcher.
ZUN_EXTERN long ob_gathertypes(t_object *x, char *text, long size);
// The message inlet index (1 on: the extra inlets) accepts, or null.
ZUN_EXTERN t_symbol *ob_intype(t_object *x, long index);
// The message type of outlet index (from 0), or null.
ZUN_EXTERN t_symbol *ob_outtype(t_object *x, long index);
// Whether a message name belongs to a numbered extra inlet ("in" or "ft"
// and a digit) or is "preset".
ZUN_EXTERN long badsym(t_symbol *s);
