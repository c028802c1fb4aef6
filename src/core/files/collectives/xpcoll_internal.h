// Helpers shared by the collective files (records, directory reader, writer,
// look-ups). Not offered to plug-ins; may change. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/files/collectives/xpcoll.h"

// A new registered collective record: the name, the folder of its file, the
// open file (taken over: closed when the record is freed) and the volume
// (0 for a writer). Null when the record cannot be made.
t_xpcoll *xpcoll_new(t_symbol *name, short sourcepath, t_filehandle file, short volume);
// Frees the record (entries, late-free clock, file); the class's free method.
void xpcoll_free(t_xpcoll *x);
// The next volume number, or 0 (with an error posted for the name) when
// every positive path identifier has been handed out.
short xpcoll_newvolid(const char *name);
// A new entry owned by the collective but not yet in its list.
t_xpcentry *xpcentry_new(t_xpcoll *owner);
// Sets the entry's file name and its lower-case look-up name.
void xpcentry_setname(t_xpcentry *e, const char *name);
// The named entry of the open collective with the volume, or null.
t_xpcentry *xpcoll_volumeentry(const char *name, short vol);
// The collective's entries in directory order (one pass over the list).
std::vector<t_xpcentry *> xpcoll_entries(t_xpcoll *x);
// Reads the directory of the collective's file into its entry list: 0, the
// file error of the step that failed, or -1 for a damaged directory.
long xpcoll_loaddirectory(t_xpcoll *x);
// Whether the debug trace of the reader is on.
bool xpcoll_debugging();

// Whether a name may be an entry's: at most XPCOLL_MAXNAME bytes, not empty,
// ".", ".." or absolute, no '\\', and '/' only in the fixed suffixes of a
// stored bundle's pieces, each part itself a plain name.
bool xpcoll_entrynamesafe(std::string_view name);
// The name in lower case (ASCII letters), as look-ups compare it.
std::string xpcoll_lowername(std::string_view name);
// The four characters of a code, or "<zero>" for 0.
std::string xpcoll_fourcctext(t_fourcc code);

// Tells the writer side that a collective record goes: a writer never
// finished removes its partial file.
void xpcoll_writer_forget(t_xpcoll *x);
