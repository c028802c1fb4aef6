// Length-prefixed texts (a length byte, then that many bytes) as older file,
// path and resource code keeps them. A result never passes 255 bytes: the
// length byte cannot say more, and callers' buffers hold 256 bytes.
#include "core/kernel/base/strings.h"

#include <cstring>

static constexpr size_t k_pstr_max = 255;

// Puts n bytes at the end of dst, cut so that the whole stays within 255.
static void pstr_append(unsigned char *dst, const unsigned char *bytes, size_t n)
{
    size_t len = dst[0];
    if (n > k_pstr_max - len)
        n = k_pstr_max - len;
    memmove(dst + 1 + len, bytes, n);
    dst[0] = (unsigned char)(len + n);
}

void ptoccpy(char *dst, const unsigned char *src)
{
    if (!dst || !src)
        return;
    memmove(dst, src + 1, src[0]);
    dst[src[0]] = 0;
}

void ctopcpy(unsigned char *dst, const char *src)
{
    if (!dst || !src)
        return;
    size_t n = strnlen(src, k_pstr_max);
    memmove(dst + 1, src, n);
    dst[0] = (unsigned char)n;
}

void pstrcpy(const unsigned char *src, unsigned char *dst)
{
    if (src && dst)
        memmove(dst, src, (size_t)src[0] + 1);
}

void pstrapp(const unsigned char *src, unsigned char *dst)
{
    if (src && dst)
        pstr_append(dst, src + 1, src[0]);
}

void pstrcat(unsigned char *dst, const unsigned char *src)
{
    pstrapp(src, dst);
}

void pstrinsert(unsigned char *dst, const unsigned char *src)
{
    if (!src || !dst)
        return;
    size_t head = src[0];
    size_t tail = dst[0];
    if (head > k_pstr_max)
        head = k_pstr_max;
    if (tail > k_pstr_max - head)
        tail = k_pstr_max - head;
    unsigned char copy[256];
    memcpy(copy, src + 1, head);   // src may lie inside dst
    memmove(dst + 1 + head, dst + 1, tail);
    memcpy(dst + 1, copy, head);
    dst[0] = (unsigned char)(head + tail);
}

long pstrcmp(const unsigned char *a, const unsigned char *b)
{
    size_t n = a[0] < b[0] ? a[0] : b[0];
    int c = memcmp(a + 1, b + 1, n);
    if (c == 0)
        c = (int)a[0] - (int)b[0];
    return c < 0 ? 1 : (c > 0 ? -1 : 0);
}

static const unsigned char *pstr_find(const unsigned char *s, char c)
{
    return (const unsigned char *)memchr(s + 1, c, s[0]);
}

void pstrvolcpy(const unsigned char *src, unsigned char *dst)
{
    if (!src || !dst)
        return;
    const unsigned char *colon = pstr_find(src, ':');
    if (colon) {
        size_t n = (size_t)(colon - src);   // up to and including the ':'
        memmove(dst + 1, src + 1, n);
        dst[0] = (unsigned char)n;
        return;
    }
    pstrcpy(src, dst);
    pstr_append(dst, (const unsigned char *)":", 1);
}

void pstrnovolcpy(const unsigned char *src, unsigned char *dst)
{
    if (!src || !dst)
        return;
    const unsigned char *colon = pstr_find(src, ':');
    if (!colon) {
        dst[0] = 1;
        dst[1] = ':';
        return;
    }
    size_t n = (size_t)(src + 1 + src[0] - colon);
    memmove(dst + 1, colon, n);
    dst[0] = (unsigned char)n;
}

void DePath(unsigned char *s)
{
    if (!s)
        return;
    const unsigned char *last = nullptr;
    for (size_t i = 1; i <= s[0]; i++)
        if (s[i] == ':')
            last = s + i;
    if (!last)
        return;
    const unsigned char *p = last + 1;
    const unsigned char *end = s + 1 + s[0];
    while (p < end && *p == ' ')
        p++;
    size_t n = (size_t)(end - p);
    memmove(s + 1, p, n);
    s[0] = (unsigned char)n;
}

void IndStringCopy(char **list, long n, char *dst)
{
    if (!dst)
        return;
    dst[0] = 0;
    if (!list || !*list || n < 1)
        return;
    const unsigned char *p = (const unsigned char *)*list;
    long count = (p[0] << 8) | p[1];   // stored as in resource files: big-endian
    if (n > count)
        return;
    p += 2;
    for (long i = 1; i < n; i++)
        p += 1 + p[0];
    ptoccpy(dst, p);
}
