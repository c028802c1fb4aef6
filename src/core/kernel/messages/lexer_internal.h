// What the lexer knows about numbers, shared with the writers of message
// text, which must quote every symbol that would read back as a number.
#pragma once

#include <cstddef>

enum class LexNumber { None, Long, Float, Hex };

// How the lexer reads the text when it stands unquoted: as a decimal long,
// a float, a hexadecimal long, or not a number.
LexNumber lex_number_kind(const char *s, size_t n);

// True for the six ASCII white-space characters.
inline bool lex_is_white(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
