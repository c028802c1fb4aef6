// The text lexer: turns message text into atoms, one atom per call. Message
// and object boxes, text files, the clipboard and plug-ins all read text
// through it. An older lexer reads the texts of old-format patchers; a global
// switch, set around such reads, chooses it. Any thread; the caller owns the
// text and the buffers.
#pragma once

#include "core/kernel/base/types.h"

// A token holds at most this many characters; token buffers given to
// readatom must hold one more, for the terminating zero.
ZUN_CONSTANT(long, LEXER_TOKEN_MAX, 32767);
ZUN_CONSTANT(long, LEXER_BUFFER_SIZE, LEXER_TOKEN_MAX + 1);

// Reads one atom from (*text) + *position up to (*text) + length into atom,
// advancing *position past what it consumed; buffer (LEXER_BUFFER_SIZE
// bytes) receives the token's text. 1 when an atom was read, 0 at the end.
// readatom uses the lexer the switch chooses; the others name theirs.
ZUN_EXTERN long readatom(char *buffer, char **text, long *position, long length, t_atom *atom);
ZUN_EXTERN long readatom_new(char *buffer, char **text, long *position, long length, t_atom *atom);
ZUN_EXTERN long readatom_old(char *buffer, char **text, long *position, long length, t_atom *atom);

// Turns the old lexer on (nonzero) or off for readatom, for every thread;
// returns the previous setting.
ZUN_EXTERN long cmdlex_setoldreadatom(long on);

// Reads a whole zero-terminated text into the caller's array, which must
// have room for every atom of the text; *count gets the number read.
ZUN_EXTERN void strtoatoms(const char *text, long *count, t_atom *atoms);
