// Legacy font numbers and names, and legacy text re-encoded to UTF-8. The
// old platform's font manager and text-encoding converter are not here: the
// platform look-ups give the empty name, 0 and encoding 0, and conversions go
// through iconv, one name per legacy encoding; Mac Roman goes through the
// kernel's own converters, so that both directions use one mapping.
#include "core/kernel/base/fontinfo.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/kernel/base/charset.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"

namespace {

struct FontPair {
    long number;
    const char *name;
};

constexpr FontPair k_builtin[] = {
#include "core/kernel/base/fontinfo_table.inc"
};

// The number and name tables; filled on the main thread. Start-up asks for
// the built-in pairs, which are entered when the table is first used: most
// runs never use it.
struct FontTable {
    std::atomic<bool> wanted = false;
    std::once_flag built;
    std::unordered_map<int16_t, t_symbol *> names;    // number -> name
    std::unordered_map<t_symbol *, long> numbers;     // lower-cased name -> number
};

FontTable &table()
{
    static FontTable t;
    return t;
}

t_symbol *lowersym(t_symbol *name)
{
    std::string text = name && name->s_name ? name->s_name : "";
    for (char &c : text)
        c = (char)tolower((unsigned char)c);
    return gensym(text.c_str());
}

// The iconv name of a legacy text encoding, null when there is none.
const char *iconv_name(long encoding)
{
    struct Name {
        long encoding;
        const char *name;
    };
    static constexpr Name k_names[] = {
        {1, "SHIFT_JIS"},           // Japanese
        {2, "BIG5"},                // traditional Chinese
        {3, "EUC-KR"},              // Korean
        {7, "MAC-CYRILLIC"},        // Cyrillic
        {25, "GB2312"},             // simplified Chinese
        {29, "MAC-CENTRALEUROPE"},  // central European Roman
    };
    for (const Name &n : k_names)
        if (n.encoding == encoding)
            return n.name;
    return nullptr;
}

// Converts through iconv into out (four bytes an input byte); a byte that
// does not convert becomes '?' and marks a fallback. Returns 0, the fallback
// status, or an error code.
long iconv_convert(const char *from, const char *text, size_t len, std::string &out)
{
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == (iconv_t)-1)
        return -1;
    out.assign(len * 4 + 4, '\0');
    char *in = const_cast<char *>(text), *dst = out.data();
    size_t left = len, room = out.size();
    long status = 0;
    while (left > 0) {
        if (iconv(cd, &in, &left, &dst, &room) != (size_t)-1)
            break;
        if (errno == E2BIG || room == 0) {
            status = -1;
            break;
        }
        *dst++ = '?', room--;   // an unknown or cut-off sequence: one fallback
        in++, left--;
        status = FONTINFO_USEDFALLBACKS;
    }
    iconv_close(cd);
    out.resize(out.size() - room);
    return status;
}

void enter(FontTable &t, long number, t_symbol *name)
{
    t.names[(int16_t)number] = name;
    t.numbers[lowersym(name)] = number;
}

// The table, with the built-in pairs (then (3, "Geneva")) in it once start-up
// has asked for them.
FontTable &filled()
{
    FontTable &t = table();
    if (t.wanted.load(std::memory_order_acquire)) {
        std::call_once(t.built, [&t] {
            for (const FontPair &p : k_builtin)
                enter(t, p.number, gensym(p.name));
            enter(t, 3, gensym("Geneva"));
        });
    }
    return t;
}

char *block_of(const std::string &text)
{
    char *block = sysmem_newptr((long)text.size() + 1);
    if (block) {
        memcpy(block, text.data(), text.size());
        block[text.size()] = 0;
    }
    return block;
}

} // namespace

void fontinfo_init(void)
{
    table().wanted.store(true, std::memory_order_release);
}

long fontinfo_add(void *, long number, t_symbol *name)
{
    fontinfo_init();
    enter(filled(), number, name ? name : gensym(""));
    return 0;
}

long fontinfo_makefile(void *)
{
    return 0;
}

long fontinfo_makecode(void *)
{
    return 0;
}

t_symbol *fontinfo_getname_altura(long)
{
    return gensym("");
}

t_symbol *fontinfo_getname(long number)
{
    const FontTable &t = filled();
    auto found = t.names.find((int16_t)number);
    if (found != t.names.end() && found->second->s_name[0])
        return found->second;
    t_symbol *platform = fontinfo_getname_altura(number);
    return platform->s_name[0] ? platform : gensym("Arial");
}

long fontinfo_getnumber(t_symbol *name)
{
    const FontTable &t = filled();
    auto found = t.numbers.find(lowersym(name));
    if (found != t.numbers.end() && found->second != -1)
        return found->second;
    return 0;   // the platform knows no old numbers
}

double fontinfo_getsize(long size)
{
    double scale = 1.0;
    t_atom value;
    if (auto get = shell_seam().preference_get; get && get(gensym("importfontscale"), &value)) {
        if (value.a_type == ATOMTYPE_FLOAT)
            scale = value.a_w.w_float;
        else if (value.a_type == ATOMTYPE_LONG)
            scale = value.a_w.w_long;
    }
    return (int16_t)size * scale;
}

long fontinfo_getencoding(long)
{
    return 0;
}

long fontinfo_prefcheckencoding(void)
{
    t_atom value;
    auto get = shell_seam().preference_get;
    if (!get || !get(gensym("fontencodingcheck"), &value) || value.a_type != ATOMTYPE_LONG)
        return 0;
    return value.a_w.w_long != 0;
}

long fontinfo_convert(t_object *x, const char *text, long len, long encoding, char **out)
{
    if (!text || len < 0 || !out)
        return -1;
    std::string converted;
    long status = 0;
    if (encoding == 0) {
        long outlen = 0;
        char *utf8 = len ? charset_macromantoutf8(text, len, &outlen) : nullptr;
        if (len && !utf8)
            status = -1;
        else if (utf8)
            converted.assign(utf8, strnlen(utf8, (size_t)outlen));
        sysmem_freeptr(utf8);
    } else if (const char *from = iconv_name(encoding)) {
        status = iconv_convert(from, text, (size_t)len, converted);
    } else {
        status = -1;
    }
    if (status != 0 && status != FONTINFO_USEDFALLBACKS) {
        object_error(x, "error %ld converting text", status);
        return status;
    }
    *out = block_of(converted);
    return *out ? status : -1;
}

long fontinfo_reconvert(t_object *x, const char *text, long len, long encoding, char **out)
{
    long bytes = 0;
    char *roman = text ? charset_utf8tomacroman(text, len, &bytes) : nullptr;
    if (!roman)
        return -1;
    long status = fontinfo_convert(x, roman, (long)strnlen(roman, (size_t)bytes), encoding, out);
    sysmem_freeptr(roman);
    return status;
}

long fontinfo_reconverthandle(t_object *x, char **h, long encoding)
{
    if (!h || !*h)
        return -1;
    long size = sysmem_handlesize(h);
    long locked = sysmem_lockhandle(h, 1);
    char *text = nullptr;
    long status = fontinfo_reconvert(x, *h, (long)strnlen(*h, (size_t)size), encoding, &text);
    sysmem_lockhandle(h, locked);
    if (!text)
        return status;
    long length = (long)strlen(text);
    if (sysmem_resizehandle(h, length + 1) == 0)
        memcpy(*h, text, (size_t)length + 1);
    else
        status = -1;
    sysmem_freeptr(text);
    return status;
}
