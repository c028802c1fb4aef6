// A patcher's file: its file name and folder (path identifier), which give
// the patcher its name and start watching the file; saving it as JSON text
// ("write", "writeas", jpatcher_saveto) through a temporary file that
// replaces the old one; whether it has unsaved changes ("dirty", "clean");
// re-pointing patchers from collectives to files on disk; finding a
// subpatcher by its file name. Main thread.
#pragma once

#include "jpatcherlib/patcher/jpatcher.h"

// Sets the file name and the folder (message "filename", sent by the loader
// after reading a file): "name" becomes the file name without its patcher
// suffix, "filename" the name (for a patcher made from old-format arguments
// the source file name instead); a disk folder starts watching the file.
ZUN_EXTERN void jpatcher_filename(t_jpatcher *x, t_symbol *name, short path);
// Saves the patcher as JSON text to the file name in the folder, through a
// temporary file that replaces the old file, so a failed save leaves it
// whole. With flag 1, a subpatcher without a file saves the nearest
// enclosing patcher that has one (or is in no box). On success (and unless
// "savingdefault") the patcher takes the file as its own (a subpatcher only
// when it was its own file already) and is clean, and the other patchers of
// that file are told. 0, or the file error, posted as
// "jpatcher_saveto: error %d writing %s"; the patcher then stays dirty.
ZUN_EXTERN t_err jpatcher_saveto(t_jpatcher *x, t_object *view, const char *name, short path, long flags);
// "write": saves to the patcher's own file (a subpatcher: its nearest
// enclosing patcher with a file); without one asks for a file as "writeas".
// 0, 1 when the user cancelled, or the file error.
ZUN_EXTERN t_err jpatcher_write(t_jpatcher *x);
// "writeas": asks for a file name and folder with the save dialog, then saves
// there. 0, 1 when the user cancelled, or the file error.
ZUN_EXTERN t_err jpatcher_writeas(t_jpatcher *x);
// "dirty": marks the patcher as changed; "clean": as saved (with the
// subpatchers saved in its file). Both tell the views ("dirty").
ZUN_EXTERN void jpatcher_dirty(t_jpatcher *x);
ZUN_EXTERN void jpatcher_clean(t_jpatcher *x);
// Looks the file name up again on the search path; when found there, takes
// the found folder (and reloads a patcher that came from a collective).
ZUN_EXTERN void jpatcher_resolvepath(t_jpatcher *x, short oldpath);
// Resolves a patcher from a collective, then sends "updatepath" to every
// box's object and "box_updatepath" to every box.
ZUN_EXTERN void jpatcher_updateobjectpaths(t_jpatcher *x);
// jpatcher_updateobjectpaths over the whole tree ("updatepathids").
ZUN_EXTERN void jpatcher_updatepathids(t_jpatcher *x);
// The first patcher of the tree (boxes' objects only) whose "filename" is
// the name, or null.
ZUN_EXTERN t_jpatcher *jpatcher_findnamedsubpatcher(t_jpatcher *x, t_symbol *name);
// "pupdate": the box (null: nothing) is sent "pupdate" (box, patcher) with
// the patcher's folder as the default path meanwhile, so that an object box
// makes its object again from its text, which loads the file anew. The
// patcher may be freed by it.
ZUN_EXTERN void jpatcher_pupdate(t_jpatcher *x, t_object *box);
// The patcher's reaction to its file changing on disk ("filechanged"): the
// box that holds it (else its associated object) reloads it ("pupdate") and
// the outermost patcher's clients hear "pupdate"; a top-level patcher does
// nothing.
ZUN_EXTERN void jpatcher_filechanged(t_jpatcher *x);
