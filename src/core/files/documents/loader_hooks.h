// The seams through which the patcher-file loader reaches layers above the
// file layer: the load-bang queue of the built-in objects, the patcher
// class's extension prototype, the shell's recent files, the "opened"
// objects, and the text editor. For the runtime's own layers,
// not offered to plug-ins; may change.
#pragma once

#include "core/files/paths/path.h"
#include "core/kernel/base/types.h"

struct binbuf;
struct hashtab;

// Each hook may be null; the loader then does what is written beside it.
struct t_loader_hooks {
    // ---- The load-bang queue (built-in objects).
    // Empties the queue. Null: no queue, nothing to empty.
    void (*loadbang_clearqueue)(void);
    // Sends the queued patchers their load-bang pass. Null: nothing is sent.
    void (*loadbang_dequeue)(void);
    // Runs the load-bang pass through a patcher tree, subpatchers first (null
    // accepted). Null: no load-bang pass runs.
    long (*loadbang_patcher)(t_object *patcher);

    // ---- The patcher class.
    // The folder of a patcher's file (its path identifier). Null: none
    // known, so messages name no folder.
    short (*patcher_path)(t_object *patcher);
    // Hands the next patcher made a table of extension entries. Null: the
    // prototype is dropped.
    void (*setobexprototype)(struct hashtab *table);

    // ---- Where files that are no patchers go.
    // Adds a file to the recent files (shell). Null: no recent files.
    void (*recent_add)(const char *name, short path);
    // Hands a file to the "opened" objects. Null: posts that the file was not
    // opened.
    void (*opened_load)(const char *name, short path);
    // Opens a message buffer, or a text file, in the text editor. Null: posts
    // that there is no text editor to open the file in.
    void (*jed_binbuf)(struct binbuf *b, const char *name, short path);
    void (*jed_openfile)(const char *name, short path);
};

// Installs a full set of hooks (null members allowed) and returns the set it
// replaces. Main thread, at start-up.
ZUN_EXTERN struct t_loader_hooks loader_hooks_set(const struct t_loader_hooks *hooks);
// The hooks in force (main thread).
ZUN_EXTERN struct t_loader_hooks loader_hooks_get(void);
