// The JSON writer: turns dictionaries, atom arrays and atoms into JSON text
// in a growing handle, in the one layout of every patcher file, dictionary
// file, preference file and clipboard text the system writes.
#pragma once

#include "core/base/sysmem.h"
#include "core/base/types.h"

struct jsonwriter {
    t_object w_obj;
    int32_t w_level;         // indentation level
    t_handle w_output;       // the text so far, always zero-terminated
    int32_t w_length;        // bytes of text in the output
    int32_t w_entrywritten;  // an entry of the dictionary at this level was written
    int32_t w_detached;      // freeing the writer leaves the output to the caller
    int32_t w_failed;        // the output could not grow: the text is incomplete
};
typedef struct jsonwriter t_jsonwriter;

// Makes the class "jsonwriter" in "nobox"; a second call does nothing.
ZUN_EXTERN void jsonwriter_initclass(void);
ZUN_EXTERN t_object *jsonwriter_new(void);
ZUN_EXTERN void jsonwriter_free(t_jsonwriter *x);
// Each returns 0, or -1 when the output could not grow (the text is then
// incomplete and must not be used).
ZUN_EXTERN t_err jsonwriter_writedictionary(t_object *x, t_object *d);
ZUN_EXTERN t_err jsonwriter_writeatomarray(t_object *x, t_object *array);
// Also -1 when the atom held an object of a class that has no JSON form
// (written as null).
ZUN_EXTERN t_err jsonwriter_writeatom(t_object *x, const t_atom *a);
// Shrinks the output to the text plus its zero and hands it out.
ZUN_EXTERN t_err jsonwriter_getoutput(t_object *x, t_handle *out);
ZUN_EXTERN t_err jsonwriter_detachoutput(t_object *x, long flag);
