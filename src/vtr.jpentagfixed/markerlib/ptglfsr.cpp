// The bit-string arithmetic of the marker code. The division is a shift
// register run step for step, because the decoder's syndrome table is
// built with it and its register is not the textbook remainder when the
// polynomial does not divide the source.
#include "vtr.jpentagfixed/markerlib/ptglfsr.h"

#include <cstring>

namespace nmspce_ptg5 {

namespace {

inline bool bit(char c) { return c == '1'; }
inline char digit(bool b) { return b ? '1' : '0'; }

} // namespace

void ptglfsr_multiply(const char *a, const char *b, char *out)
{
    const int la = int(strlen(a)), lb = int(strlen(b));
    const int n = la + lb - 1;
    for (int i = 0; i < n; ++i) {
        bool odd = false;
        for (int j = 0; j < lb; ++j) {
            const int k = i - (lb - 1) + j;
            if (k >= 0 && k < la && bit(a[k]) && bit(b[j]))
                odd = !odd;
        }
        out[i] = digit(odd);
    }
    out[n > 0 ? n : 0] = '\0';
}

void ptglfsr_divide(const char *src, const char *poly, char *quotient, char *remainder)
{
    const int n = int(strlen(src)), lp = int(strlen(poly));
    if (lp > n) {
        memcpy(remainder, src, size_t(n) + 1);
        strcpy(quotient, "0");
        return;
    }
    const int d = lp - 1;
    char reg[64];
    char *r = d <= 64 ? reg : remainder;   // the remainder buffer holds d characters too
    memset(r, '0', size_t(d));
    for (int i = 0; i < n; ++i) {
        bool t = bit(src[i]);
        for (int j = 0; j < d; ++j)
            t ^= bit(poly[j]) && bit(r[j]);
        quotient[i] = digit(t);
        if (d > 0) {
            memmove(r, r + 1, size_t(d - 1));
            r[d - 1] = digit(t);
        }
    }
    quotient[n - d] = '\0';
    if (r != remainder)
        memcpy(remainder, r, size_t(d));
    remainder[d] = '\0';
}

void ptglfsr_add(const char *a, const char *b, char *out)
{
    int i = 0;
    for (; a[i] && b[i]; ++i)
        out[i] = digit(bit(a[i]) != bit(b[i]));
    out[i] = '\0';
}

void ptglfsr_fix_len(char *s, int len)
{
    if (len < 0)
        return;
    for (int i = int(strlen(s)); i < len; ++i)
        s[i] = '0';
    s[len] = '\0';
}

int ptglfsr_hamming_dist(const char *a, const char *b)
{
    int d = 0;
    for (int i = 0; a[i] && b[i]; ++i)
        d += bit(a[i]) != bit(b[i]);
    return d;
}

void ptglfsr_decimal_to_binary_string(int value, int n, char *out)
{
    if (n < 0)
        n = 0;
    if (n > 64)
        n = 64;
    for (int k = 0; k < n; ++k) {
        out[n - 1 - k] = digit(value % 2 == 1);
        value /= 2;
    }
    out[n] = '\0';
}

int ptglfsr_binary_string_to_decimal(const char *s)
{
    unsigned value = 0;
    for (; *s; ++s)
        value = (value << 1) | (bit(*s) ? 1u : 0u);
    return int(value);
}

} // namespace nmspce_ptg5
