// The JSON writer: turns dictionaries, atom arrays and atoms into JSON text
// in a growing handle, in the one layout of every patcher file, dictionary
// file, preference file and clipboard text the system writes: one tab per
// level, " : " between key and value, entries in order of addition, arrays on
// one line. Its output reads back to the same atoms. A writer builds one text
// on one thread at a time.
#pragma once

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/base/types.h"

struct jsonwriter {
    t_object w_obj;          // class "jsonwriter"
    int32_t w_level;         // indentation level
    t_handle w_output;       // the text so far, always zero-terminated
    int32_t w_length;        // bytes of text in the output
    int32_t w_entrywritten;  // an entry of the dictionary at this level was written
    int32_t w_detached;      // freeing the writer leaves the output to the caller
    int32_t w_failed;        // the output could not grow: the text is incomplete
    // When set, the text is handed out in pieces as the output fills, and
    // the output holds only what is not handed out yet: nonzero when the
    // piece could not be taken (the text is then incomplete).
    long (*w_flush)(void *arg, const char *text, long length);
    void *w_flusharg;
};
typedef struct jsonwriter t_jsonwriter;

// Makes the class "jsonwriter" in "nobox"; a second call does nothing.
ZUN_EXTERN void jsonwriter_initclass(void);
// A new writer with an empty text, freed with object_free; null when it
// cannot be made.
ZUN_EXTERN t_object *jsonwriter_new(void);
// The class's free method: frees the text unless it was detached.
ZUN_EXTERN void jsonwriter_free(t_jsonwriter *x);
// Appending to the text. Each returns 0, or -1 for a null writer or when the
// output could not grow (the text is then incomplete and must not be used).
// A dictionary as a JSON object (null: an empty one).
ZUN_EXTERN t_err jsonwriter_writedictionary(t_object *x, t_object *d);
// An atom array, or any object answering "getsize" and "getindex", as a JSON array.
ZUN_EXTERN t_err jsonwriter_writeatomarray(t_object *x, t_object *array);
// One atom (symbols as strings, ";", "," and dollars as their text); also -1
// when it held an object of a class that has no JSON form (written as null).
ZUN_EXTERN t_err jsonwriter_writeatom(t_object *x, const t_atom *a);
// Shrinks the output to the text plus its zero and hands it out: still the
// writer's unless detached. 0, or -1 for a null argument.
ZUN_EXTERN t_err jsonwriter_getoutput(t_object *x, t_handle *out);
// Nonzero: freeing the writer leaves the output to the caller, who frees it
// with sysmem_freehandle.
ZUN_EXTERN t_err jsonwriter_detachoutput(t_object *x, long flag);

#ifdef __cplusplus
// Hands the text out in pieces of about `room` bytes, each as soon as the
// output is full, so that a long text never lies in memory whole; the rest
// goes with jsonwriter_flush. 0, or -1 for a null writer or no memory.
t_err jsonwriter_setflush(t_object *x, long (*flush)(void *arg, const char *text, long length), void *arg,
                          long room);
// Hands out what the output holds: 0, or -1 when this or an earlier piece
// could not be taken or the text is incomplete.
t_err jsonwriter_flush(t_object *x);

// Writing an element of a streamed list straight from its model, with the
// bytes its dictionary would give. An object that hands out elements by
// "getsize" and "getindex" may also answer "writeindex":
//     long writeindex(t_object *list, long index, JsonStream *out)
// which writes element index through out and returns 1, or writes nothing
// and returns 0, when the writer asks "getindex" for it instead. A stream
// lives for one call only.
class JsonStream {
public:
    explicit JsonStream(void *walk) : m_walk(walk) {}
    // A dictionary as the value now due; its entries follow, then its end.
    void begin_dictionary();
    void end_dictionary();
    // The next key of the innermost open dictionary.
    void key(t_symbol *key);
    // Values: one atom (an object as its JSON form, whole), a list, a string.
    void atom(const t_atom *a);
    void atoms(long count, const t_atom *atoms);
    void text(const char *text, size_t length);

private:
    void *m_walk;
};
#endif
