// Loading patcher files: every way of opening a patcher (the command line,
// dropped files, the Open command, start-up folders, object boxes naming an
// abstraction, plug-ins) ends in lowload_type, which picks the reader by the
// file's four-character type: JSON patchers become a patcher through the
// patcher class; binary and old text files are read into a message buffer
// and evaluated. It refuses a patcher that loads itself, holds load-bang
// messages back until the outermost load has finished and gives abstractions
// their numbered arguments ("#0" a number unique to the abstraction, then
// nine arguments padded with 0); a document gets "#0" to "#9" unreplaced.
//
// File names and 16-bit path identifiers come first; "type" is a
// four-character file type (0: find it). Everything here runs on the main
// thread; a load started inside a load is nested and shares its state.
#pragma once

#include "core/files/paths/path.h"
#include "core/kernel/base/types.h"

struct binbuf;
struct dictionary;
struct hashtab;

// Set while an outermost load runs.
ZUN_EXTERN char g_loader_inlowload;
// Cleared before every load.
ZUN_EXTERN char g_zun_hidethisobject;

// ---- The core loader.
// Reads the file by its type and returns the object made (a patcher), or
// null; with edit set a file that is no patcher opens in the text editor.
ZUN_EXTERN void *lowload_type(const char *name, short path, t_fourcc type, long argc, t_atom *argv, long edit);
// lowload_type with the file's type found by its name; null when unknown.
ZUN_EXTERN void *lowload(const char *name, short path, long argc, t_atom *argv, long edit);
// An abstraction: the arguments padded to ten atoms ("#0" first); null while
// memory is low. classname is not used.
ZUN_EXTERN void *intload_type(const char *name, short path, t_fourcc type, t_symbol *classname, long argc,
                              t_atom *argv, long edit);
// The same after finding the type among the patcher types; null when the file
// is not found.
ZUN_EXTERN void *intload(const char *name, short path, long ignored, long argc, t_atom *argv, long edit);

// ---- Documents: loaded with the ten atoms "#0" to "#9" unless arguments are given.
// A top-level document: its folder becomes the default folder, the self-load
// list starts anew; *err (when given) is set to 0.
ZUN_EXTERN void *fileload_extended(const char *name, short path, t_fourcc type, long argc, t_atom *argv,
                                   long *err);
// With reuse, the open patcher of the file when there is one; else
// fileload_extended with "#0" to "#9".
ZUN_EXTERN void *fileload_unique(const char *name, short path, t_fourcc type, long reuse);
ZUN_EXTERN void *fileload_type(const char *name, short path, t_fourcc type);
ZUN_EXTERN void *fileload(const char *name, short path);
// Loaded as at start-up: "#0" to "#9", never in the text editor, the self-load
// list kept.
ZUN_EXTERN void *primload_type(const char *name, short path, t_fourcc type);
ZUN_EXTERN void *primload(const char *name, short path);
// primload_type, then "front" to what was loaded; 1 when something was.
ZUN_EXTERN long startupfile(const char *name, short path, t_fourcc type);
// Finds the patcher or collective on the search path and loads it with the
// arguments (reuse: an open window of the file wins; front: it is brought
// forward). *err 0 when something was loaded, else -1.
ZUN_EXTERN void *nameload_unique(const char *name, long argc, t_atom *argv, long front, long reuse, long *err);
ZUN_EXTERN void *nameload(const char *name, long argc, t_atom *argv, long front, long *err);
// Finds the patcher by name, loads it (or takes its open window with reuse)
// and shows it ("vis"); null when not found or not loaded.
ZUN_EXTERN void *stringload_unique(const char *name, long reuse);
ZUN_EXTERN void *stringload(const char *name);
// Opens a file as if dropped on the application: a collective, an external,
// a patcher (shown and added to the recent files) or, for any other file,
// the "opened" objects; 1 when the file was dealt with as a document,
// external or collective, else 0.
ZUN_EXTERN long dropload(const char *name, short path);
// The Open command: the open dialog for patchers and collectives.
ZUN_EXTERN void menuload(void);

// ---- JSON patchers.
// Reads a JSON patcher file and builds its patcher; null after the reason is
// posted. Within one outermost load a file is parsed once.
ZUN_EXTERN void *jpatcher_load(const char *name, short path, long argc, t_atom *argv);
// Parses JSON text (length bytes, followed by a zero byte) and builds the
// patcher; name may be null.
ZUN_EXTERN void *jpatcher_load_frombuffer(const char *name, short path, const char *text, long length, long argc,
                                          t_atom *argv);
// Builds the patcher from a parsed file dictionary (its "patcher" entry gets
// the arguments, the file name and folder); the dictionary stays the caller's.
// Null, after the report, when d is no dictionary or holds no "patcher"
// dictionary.
ZUN_EXTERN void *jpatcher_load_fromdictionary(const char *name, short path, struct dictionary *d, long argc,
                                              t_atom *argv);
// The key "%s+%d" of a file in the load's cache of parsed files.
ZUN_EXTERN t_symbol *jpatcher_jsonhash_getkey(const char *name, short path);
// A patcher from JSON text in memory, as a load (load-bang pass after).
ZUN_EXTERN void *lowload_jpatcher_frombuffer(const char *text, long length);
ZUN_EXTERN void *lowload_jpatcher_frombuffer_withobexprototype(const char *text, long length,
                                                               struct hashtab *prototype);

// ---- Patchers in memory.
// A binary patcher from a memory block, as an outermost load when none runs.
ZUN_EXTERN void *memload(const char *block, long size, long argc, t_atom *argv);
// 'TEXT' (memory is a handle of text) or 'zunb' (a block); any other type:
// null. What loaded receives "filename" with the name, path 0 and kind 1.
// Loads a message buffer holding an old text patcher, as a load of its own
// when none runs; frees the buffer. name is for the out-of-memory report.
ZUN_EXTERN void *binbuf_binload(struct binbuf *b, const char *name, long argc, t_atom *argv);
ZUN_EXTERN void *memload_type(void *memory, long size, const char *name, t_fourcc type, long argc,
                              t_atom *argv);

// ---- Windows and the load's brackets.
// The patcher shown in an open window of that file (the window's object
// answering the file's full path as "filepath"), or null; without windows
// (no display) always null.
ZUN_EXTERN void *loader_findtoplevelwindow(const char *name, short path);
// Starts a load; 1 when a load was already running (the new one is nested).
ZUN_EXTERN long lowload_preload(void);
// Ends a load: an outermost one runs the load-bang pass of what it loaded
// (unless load bangs are suspended) and empties the load-bang queue.
ZUN_EXTERN void lowload_postload(void *loaded, long nested);
// Hold load-bang messages back, and release them when the last hold ends
// outside a load.
ZUN_EXTERN void loadbang_suspend(void);
ZUN_EXTERN void loadbang_resume(void);
// The self-load list: the names of the files being loaded, innermost last.
ZUN_EXTERN void loader_startrecursecheck(void);
// 1 (after the two reports) when the name is being loaded already; else the
// name is appended and 0.
ZUN_EXTERN long loader_checkrecurse(const char *name);
ZUN_EXTERN void loader_collapserecurse(void);
// Reading old text patchers without the lexer's old atom rules (nonzero);
// returns the previous value.
ZUN_EXTERN long loader_setdisablesetoldreadatom(long value);
// A document's arguments: ten symbols "#0" to "#9" into out.
ZUN_EXTERN void crosshatch(t_atom *out);
