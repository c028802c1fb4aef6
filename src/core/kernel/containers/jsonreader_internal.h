// Not offered to plug-ins and may change: the JSON reader's parse into
// inline values, and the reading of a large document in parts, for the
// reader's own files and their tests.
#pragma once

#include "core/kernel/containers/dictionary_internal.h"
#include "core/kernel/containers/jsonreader.h"

// A parsed top-level value, still inline: its tables and lists lie in the
// arena, on which the value holds the parser's reference; stores is the
// count of tables made, not yet added to the count of live dictionaries.
struct JsonValue {
    t_atom value{};
    DictArena *arena = nullptr;
    long stores = 0;
};

// How a document is read in parts. A text shorter than min_text, or with
// no list longer than min_piece near its top, is read whole; threads is the
// most readers besides the caller (0: none; -1: as many as the machine
// spares, up to three).
struct JsonParts {
    long min_text = 512 << 10;
    long min_piece = 64 << 10;
    int threads = -1;
};

// Parses length bytes into *out; false with x's result -1 on failure. x
// keeps the parse's end state as jsonreader_parse_len leaves it.
bool jsonreader_parse_value(t_jsonreader *x, const char *text, long length, JsonValue *out);
// Counts the value's tables, frees them, and drops its arena reference.
void jsonvalue_release(JsonValue *v);
// Reads the text as jsonreader_parse_value does, its longest lists near the
// top in parts on threads of their own; false, with nothing made and x
// untouched, when the text is not one to read that way or a part fails
// (the caller then reads it whole, which says what is wrong with it).
bool jsonreader_parse_inparts(t_jsonreader *x, const char *text, long length, JsonValue *out,
                              const JsonParts &parts);
