// The JSON reader: turns JSON text into dictionaries, atom arrays, strings
// and numbers in one table-driven pass. Patcher files, clipboard text,
// dictionary files and serialised kernel values are read through it.
//
// JSON objects become dictionaries, arrays atom arrays, numbers long or float
// atoms, strings string objects (keys symbols). A reader holds the state of
// its last parse: use one reader on one thread at a time; separate readers
// may parse at once.
#pragma once

#include "core/kernel/base/types.h"

// Modes of the nesting stack, also named in error texts.
enum ZUN_ENUM_TYPE(int32_t) {
    JSONREADER_MODE_DONE = 1,
    JSONREADER_MODE_DICTIONARY = 2,
    JSONREADER_MODE_KEY = 3,
    JSONREADER_MODE_OBJECT = 5,
    JSONREADER_MODE_ARRAY = 9,
};

// The reader keeps what the last parse ended with, for the error text.
struct jsonreader {
    t_object r_obj;
    const char *r_text;      // the bytes being parsed (not owned)
    int32_t r_length;        // bytes to parse
    int32_t r_position;      // where the parse stopped
    int32_t r_state;         // the state of the parse table it stopped in
    t_symbol *r_key;         // the last object key read, or null
    int32_t r_result;        // 0, or -1 after a failed parse
    int32_t r_line;          // line of the stop, from 1
    int32_t r_linebreak;     // position of the last line break
    int32_t r_character;     // character counter within that line
    int32_t r_endmode;       // mode on top of the stack when the parse stopped
};
typedef struct jsonreader t_jsonreader;

// Makes the class "jsonreader" in "nobox" (with the dictionary classes); a
// second call does nothing.
ZUN_EXTERN void jsonreader_initclass(void);
// A new reader, freed with object_free; null when it cannot be made.
ZUN_EXTERN t_object *jsonreader_new(void);
// The class's free method; a reader keeps nothing between parses.
ZUN_EXTERN void jsonreader_free(t_jsonreader *x);
// jsonreader_parse_len of a zero-terminated text; -1 for a null argument.
ZUN_EXTERN t_err jsonreader_parse(t_object *x, const char *text, t_atom *result);
// Parses length bytes (stopping early at a zero byte). 0 with the top-level
// dictionary or atom array in *result, which the caller then owns and frees
// with object_free; -1 on failure, *result unchanged. Any nesting depth is
// read; a \u0000 escape is refused (no key or string can hold it).
ZUN_EXTERN t_err jsonreader_parse_len(t_object *x, const char *text, long length, t_atom *result);
// Describes the last parse's failure ("error: none" after success) into a
// buffer of 256 bytes; text must be the text that was parsed.
ZUN_EXTERN t_err jsonreader_errorstring(t_object *x, const char *text, char *buffer);

// The position just past the bracket that closes the one the text begins
// with (brackets inside strings not counted), or null when the text does not
// begin with it or it is not closed.
ZUN_EXTERN const char *json_skipobject(const char *text);
ZUN_EXTERN const char *json_skiparray(const char *text);
ZUN_EXTERN const char *json_skipsection(const char *text, char open, char close);
