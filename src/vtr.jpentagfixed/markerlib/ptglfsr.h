// Polynomial arithmetic over GF(2) on bit strings held as text, for the
// marker code: product, division by a shift register, sum, length fixing,
// Hamming distance and conversions between numbers and bit strings. A "1"
// is a set bit, any other character a clear one; only "0" and "1" are
// written. Data strings are most significant first, polynomial strings
// constant term first. No state, no allocation: the caller owns every
// buffer. C++ only.
#pragma once

namespace nmspce_ptg5 {

// out = a x b over GF(2): la + lb - 1 characters and the terminator.
void ptglfsr_multiply(const char *a, const char *b, char *out);
// Divides src by poly with a shift register: quotient n - (lp - 1) characters (its buffer must
// hold n + 1), remainder lp - 1; when poly is longer than src, remainder = src and quotient "0".
void ptglfsr_divide(const char *src, const char *poly, char *quotient, char *remainder);
// out = a + b modulo 2 over the shorter length.
void ptglfsr_add(const char *a, const char *b, char *out);
// Pads s on the right with "0" or cuts it, to len characters.
void ptglfsr_fix_len(char *s, int len);
// The number of differing positions within the shorter length.
int ptglfsr_hamming_dist(const char *a, const char *b);
// The n (at most 64) low bits of value, most significant first; a negative value gives all "0".
void ptglfsr_decimal_to_binary_string(int value, int n, char *out);
// The value of s (at most 31 characters) read most significant first.
int ptglfsr_binary_string_to_decimal(const char *s);

} // namespace nmspce_ptg5
