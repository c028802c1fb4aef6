// Text encodings: the "charset_converter" class over iconv, the Mac Roman
// conversions that older files and symbols need, UTF-8 checks and the UTF-16
// conversions. Readers of files and the font and path code call these.
#include "core/kernel/base/charset.h"

#include <iconv.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"

namespace {

struct Encoding {
    const char *name;    // the system's name
    const char *iconv;   // the name glibc's iconv knows it by
};

// "utf-16" without a byte order means big-endian, as files of the system
// were written.
constexpr Encoding k_encodings[] = {
    {"utf-8", "UTF-8"},           {"utf-16", "UTF-16BE"},     {"utf-16be", "UTF-16BE"},
    {"utf-16le", "UTF-16LE"},     {"iso-8859-1", "ISO-8859-1"}, {"us-ascii", "US-ASCII"},
    {"ms-ansi", "CP1252"},        {"macroman", "MACINTOSH"},  {"shift_jis", "SHIFT_JIS"},
};

constexpr const char *k_utf16_native =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? "UTF-16LE" : "UTF-16BE";

t_class *s_converter_class = nullptr;
// Made on first use and kept; iconv descriptors are not safe across threads,
// so these serve the main thread.
t_charset_converter *s_macroman_to_utf8 = nullptr;
t_charset_converter *s_utf8_to_macroman = nullptr;

const Encoding *encoding_find(t_symbol *s)
{
    if (!s || !s->s_name)
        return nullptr;
    for (const Encoding &e : k_encodings)
        if (!strcmp(s->s_name, e.name))
            return &e;
    return nullptr;
}

// A block from sysmem freed on every path out of a scope.
struct PtrGuard {
    char *p;
    ~PtrGuard()
    {
        if (p)
            sysmem_freeptr(p);
    }
};

// Converts a whole text with a private descriptor, growing the output as
// needed; false when iconv cannot open the pair or refuses the input.
bool iconv_whole(const char *to, const char *from, const char *in, size_t len, std::string &out)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1)
        return false;
    out.assign(len * 2 + 16, '\0');
    char *inp = const_cast<char *>(in);
    size_t inleft = len;
    size_t done = 0;
    bool ok = true;
    while (inleft) {
        char *outp = out.data() + done;
        size_t outleft = out.size() - done;
        size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
        done = out.size() - outleft;
        if (r != (size_t)-1)
            break;
        if (errno != E2BIG) {
            ok = false;
            break;
        }
        out.resize(out.size() * 2);
    }
    iconv_close(cd);
    out.resize(ok ? done : 0);
    return ok;
}

long utf8_lead_extra(unsigned char c)
{
    if (c >= 0xC2 && c <= 0xDF)
        return 1;
    if (c >= 0xE0 && c <= 0xEF)
        return 2;
    if (c >= 0xF0 && c <= 0xF4)
        return 3;
    return c < 0x80 ? 0 : -1;
}

bool is_continuation(unsigned char c)
{
    return c >= 0x80 && c <= 0xBF;
}

// One character on from p: a lead byte takes the continuation bytes that
// follow it, up to its count, so the step never passes the terminating zero.
const unsigned char *utf8_step(const unsigned char *p)
{
    long extra = utf8_lead_extra(*p++);
    for (long k = 0; k < extra && is_continuation(*p); k++)
        p++;
    return p;
}

t_charset_converter *kept_converter(t_charset_converter *&slot, const char *src, const char *dst)
{
    if (!slot)
        slot = charset_converter_new(gensym(src), gensym(dst));
    return slot;
}

char *convert_kept(t_charset_converter *x, const char *text, long len, long *outlen)
{
    if (!x || !text)
        return nullptr;
    if (len <= 0)
        len = (long)strlen(text) + 1;
    char *out = nullptr;
    long n = 0;
    if (charset_converter_convert(x, text, len, &out, &n) != ERR_NONE)
        return nullptr;
    if (outlen)
        *outlen = n;
    return out;
}

} // namespace

long charset_init(void)
{
    for (const Encoding &e : k_encodings)
        gensym(e.name);
    if (s_converter_class)
        return 0;
    t_class *c = class_new("charset_converter", as_method(charset_converter_new),
                           as_method(charset_converter_free), sizeof(t_charset_converter), nullptr,
                           ATOMTYPE_CANT, 0);
    if (!c)
        return -1;
    class_addmethod(c, as_method(charset_converter_convert), "convert", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    s_converter_class = c;
    return 0;
}

t_symbol *charset_encoding_checkvalid(t_symbol *encoding)
{
    return encoding_find(encoding) ? encoding : nullptr;
}

const char *charset_encoding_sym2enc(t_symbol *encoding)
{
    const Encoding *e = encoding_find(encoding);
    return e ? e->iconv : nullptr;
}

// ---- The converter class

t_charset_converter *charset_converter_new(t_symbol *src, t_symbol *dst)
{
    const char *from = charset_encoding_sym2enc(src);
    const char *to = charset_encoding_sym2enc(dst);
    if (!from || !to) {
        zun::error("charset: could not create new converter (bad or no character set supplied)");
        return nullptr;
    }
    if (!s_converter_class)
        charset_init();
    auto *x = (t_charset_converter *)object_alloc(s_converter_class);
    if (!x)
        return nullptr;
    x->c_cd = nullptr;
    x->c_src = from;
    x->c_dst = to;
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1) {
        zun::error("charset: could not create new converter (error initializing converter)");
        object_free(x);
        return nullptr;
    }
    x->c_cd = cd;
    return x;
}

void charset_converter_free(t_charset_converter *x)
{
    if (x && x->c_cd) {
        iconv_close((iconv_t)x->c_cd);
        x->c_cd = nullptr;
    }
}

t_err charset_converter_convert(t_charset_converter *x, const char *in, long len, char **out,
                                long *outlen)
{
    if (!x || !in || len <= 0 || !out || !outlen || !x->c_src || !x->c_dst || !x->c_cd)
        return ERR_GENERIC;
    // Four bytes out for each byte in covers every pair of the known encodings.
    PtrGuard work{len <= LONG_MAX / 4 ? (char *)sysmem_newptr(len * 4) : nullptr};
    if (!work.p) {
        zun::error("charset: memory error allocating temporary character buffer");
        return ERR_OUT_OF_MEM;
    }
    iconv_t cd = (iconv_t)x->c_cd;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);   // forget what a failed call left
    char *inp = const_cast<char *>(in);
    size_t inleft = (size_t)len;
    char *outp = work.p;
    size_t outleft = (size_t)len * 4;
    size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
    if (r != 0) {
        zun::error("charset: error %d converting character encodings", (int)r);
        return ERR_GENERIC;
    }
    long produced = (long)(outp - work.p);
    char *result = (char *)sysmem_newptr(produced > 0 ? produced : 1);
    if (!result) {
        zun::error("charset: memory error allocating output character buffer");
        return ERR_OUT_OF_MEM;
    }
    memcpy(result, work.p, (size_t)produced);
    *out = result;
    *outlen = produced;
    return ERR_NONE;
}

t_err charset_convert(t_symbol *src, const char *in, long len, t_symbol *dst, char **out,
                      long *outlen)
{
    if (!src || !dst || !in || !out)
        return ERR_GENERIC;
    *out = nullptr;
    long n = 0;
    if (outlen)
        *outlen = 0;
    t_object *conv = (t_object *)object_new(gensym("nobox"), gensym("charset_converter"), src, dst);
    if (!conv)
        return ERR_GENERIC;
    t_err err = (t_err)(t_ptr_int)object_method(conv, gensym("convert"), in, len,
                                                 out, &n);
    object_free(conv);
    if (err != ERR_NONE || !*out)
        return err;
    if (n == 0 || (*out)[n - 1] != 0) {
        char *grown = (char *)sysmem_resizeptr(*out, n + 1);
        *out = grown;
        if (!grown) {
            zun::error("charset: memory error allocating output character buffer");
            return ERR_OUT_OF_MEM;
        }
        grown[n++] = 0;
    }
    if (outlen)
        *outlen = n;
    return ERR_NONE;
}

// ---- Mac Roman

char *charset_macromantoutf8(const char *text, long len, long *outlen)
{
    return convert_kept(kept_converter(s_macroman_to_utf8, "macroman", "utf-8"), text, len,
                        outlen);
}

char *charset_utf8tomacroman(const char *text, long len, long *outlen)
{
    return convert_kept(kept_converter(s_utf8_to_macroman, "utf-8", "macroman"), text, len,
                        outlen);
}

// The symbol of a converted zero-terminated text, or s when it cannot be had.
static t_symbol *converted_symbol(t_symbol *s, char *text)
{
    if (!text)
        return s;
    t_symbol *result = gensym(text);
    sysmem_freeptr(text);
    return result;
}

t_symbol *charset_macromantoutf8_sym(t_symbol *s)
{
    long ascii = 0;
    if (!s || !s->s_name)
        return s;
    charset_isvalidutf8(s->s_name, 0, &ascii);
    if (ascii)
        return s;
    return converted_symbol(s, charset_macromantoutf8(s->s_name, 0, nullptr));
}

t_symbol *charset_utf8tomacroman_sym(t_symbol *s)
{
    long ascii = 0;
    if (!s || !s->s_name)
        return s;
    if (!charset_isvalidutf8(s->s_name, 0, &ascii) || ascii)
        return s;
    return converted_symbol(s, charset_utf8tomacroman(s->s_name, 0, nullptr));
}

// ---- UTF-8

// Past the run of plain ASCII bytes (no zero byte) from i, eight at a time:
// documents are mostly such text, and a byte at a time it costs a tenth of
// a load.
static long skip_ascii(const unsigned char *p, long i, long len)
{
    constexpr uint64_t high = 0x8080808080808080ULL, ones = 0x0101010101010101ULL;
    while (i + 8 <= len) {
        uint64_t v;
        std::memcpy(&v, p + i, sizeof v);
        if ((v & high) || ((v - ones) & ~v & high))
            break;
        i += 8;
    }
    return i;
}

long charset_isvalidutf8(const char *text, long len, long *ascii)
{
    if (!text)
        return 0;
    const auto *p = (const unsigned char *)text;
    bool bounded = len > 0;
    bool high = false;
    bool valid = true;
    long i = 0;
    while (valid && (bounded ? i < len : p[i] != 0)) {
        if (bounded && (i = skip_ascii(p, i, len)) >= len)
            break;
        unsigned char c = p[i];
        if (c == 0 && i < len - 1) {   // only reached when bounded
            valid = false;
            break;
        }
        long extra = utf8_lead_extra(c);
        if (c >= 0x80)
            high = true;
        if (extra < 0) {
            valid = false;
            break;
        }
        for (long k = 1; k <= extra; k++) {
            // Unbounded, the zero byte fails the range test before anything past it is read.
            if ((bounded && i + k >= len) || !is_continuation(p[i + k])) {
                valid = false;
                break;
            }
        }
        i += extra + 1;
    }
    if (ascii)
        *ascii = high ? 0 : 1;
    return valid ? 1 : 0;
}

long charset_utf8_count(const char *text, long *bytes)
{
    if (!text)
        return 0;
    const auto *p = (const unsigned char *)text;
    long count = 0;
    while (*p) {
        p = utf8_step(p);
        count++;
    }
    if (bytes)
        *bytes = (long)(p - (const unsigned char *)text);
    return count;
}

char *charset_utf8_offset(const char *text, long n, long *bytes)
{
    if (!text)
        return nullptr;
    const auto *start = (const unsigned char *)text;
    const unsigned char *p = start;
    if (n >= 0) {
        for (long i = 0; i < n && *p; i++)
            p = utf8_step(p);
    } else {
        for (long i = 0; i < -n; i++) {
            p--;
            while (is_continuation(*p))
                p--;
        }
    }
    if (bytes)
        *bytes = (long)(p - start);
    return (char *)p;
}

long charset_utf8_cut(const char *text, long length, long max)
{
    if (!text || length <= 0 || max <= 0)
        return 0;
    if (length <= max)
        return length;
    long n = max;
    // Back over continuation bytes to the start of the character cut.
    while (n > 0 && is_continuation((unsigned char)text[n]))
        n--;
    return n;
}

t_symbol *charset_whichencoding(const char *text, long len, long *ascii)
{
    if (charset_isvalidutf8(text, len, ascii))
        return gensym("utf-8");
    if (!text || len <= 1)
        return gensym("macroman");
    const auto *p = (const unsigned char *)text;
    if (p[0] == 0xFF && p[1] == 0xFE)
        return gensym("utf-16le");
    if (p[0] == 0xFE && p[1] == 0xFF)
        return gensym("utf-16be");
    long margin = (long)(len * 0.1);
    if (len > 40 && margin < 10)
        margin = 10;
    // A pair must lie wholly inside the text, whatever the margin.
    for (long i = 0; len - i > margin && len - i >= 2; i += 2) {
        if (!p[i] && p[i + 1])
            return gensym("utf-16be");
        if (p[i] && !p[i + 1])
            return gensym("utf-16le");
        if (!p[i] && !p[i + 1])
            break;
    }
    return gensym("macroman");
}

// ---- UTF-16

unsigned short *charset_utf8tounicode(const char *text, long *count)
{
    if (count)
        *count = 0;
    std::string src = text ? text : "";
    if (!charset_isvalidutf8(src.c_str(), 0, nullptr)) {
        for (char &c : src)
            if ((unsigned char)c >= 0x80)
                c = '*';
        zun::error("Attempting to convert non UTF-8 characters");
    }
    std::string units;
    if (!iconv_whole(k_utf16_native, "UTF-8", src.data(), src.size(), units))
        units.clear();
    long n = (long)(units.size() / 2);
    auto *result = (unsigned short *)sysmem_newptr((n + 1) * (long)sizeof(unsigned short));
    if (!result)
        return nullptr;
    memcpy(result, units.data(), units.size());
    result[n] = 0;
    if (count && n)
        *count = n;
    return result;
}

char *charset_unicodetoutf8(const unsigned short *units, long count, long *converted)
{
    if (!units)
        return nullptr;
    long n = count;
    if (n <= 0)
        for (n = 0; units[n]; n++)
            ;
    // A surrogate without its partner cannot be encoded: it becomes U+FFFD.
    std::vector<unsigned short> clean(units, units + n);
    for (long i = 0; i < n; i++) {
        unsigned short u = clean[i];
        bool high = u >= 0xD800 && u <= 0xDBFF;
        bool low = u >= 0xDC00 && u <= 0xDFFF;
        if (high && i + 1 < n && clean[i + 1] >= 0xDC00 && clean[i + 1] <= 0xDFFF)
            i++;
        else if (high || low)
            clean[i] = 0xFFFD;
    }
    std::string utf8;
    if (!iconv_whole("UTF-8", k_utf16_native, (const char *)clean.data(), clean.size() * 2, utf8))
        utf8.clear();
    char *result = (char *)sysmem_newptr((long)utf8.size() + 1);
    if (!result)
        return nullptr;
    memcpy(result, utf8.data(), utf8.size());
    result[utf8.size()] = 0;
    if (converted)
        *converted = n;
    return result;
}
