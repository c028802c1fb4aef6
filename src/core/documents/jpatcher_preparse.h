// The document the program was started with, read and parsed on a thread of
// its own while the start-up runs, and handed to the JSON patcher reader
// when it opens that very file, unchanged since. Anything else (another
// file, a file changed meanwhile, text that is not UTF-8 or does not parse)
// leaves the reader to read and parse the file itself, reporting as it
// always does: the thread posts nothing. Not offered to plug-ins; may
// change. C++ only.
#pragma once

struct dictionary;

// Starts reading and parsing the file at the full path name; the parse
// waits for jpatcher_preparse_kernelready. Does nothing while an earlier
// one is not taken or discarded. Main thread; only the program starting
// with a document calls it.
void jpatcher_preparse_start(const char *pathname);
// The kernel's classes exist: a parse started (or to be started) may
// begin. Main thread.
void jpatcher_preparse_kernelready(void);
// Waits for the parse and returns the file dictionary when it was made from
// the file the name and folder stand for, unchanged since (the same real
// path, device, inode, size and modification time); the caller owns it.
// Null when there is none or it is of another file or state, which is then
// freed. Main thread.
struct dictionary *jpatcher_preparse_take(const char *name, short path);
// Waits for a parse not taken and frees what it made. Main thread.
void jpatcher_preparse_discard(void);
