// Feeds arbitrary bytes to both lexers and to the message-buffer text reader,
// and checks that what the buffer writes reads back as the same atoms (types,
// symbols, longs and placeholders; floats by type). Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/messages/binbuf.h"
#include "core/messages/lexer.h"
#include "core/objects/object.h"
#include "core/shell/startup.h"
#include "core/base/sysmem.h"

namespace {

void lex_all(long (*read)(char *, char **, long *, long, t_atom *), const std::string &text)
{
    static std::vector<char> buffer(LEXER_BUFFER_SIZE);
    char *p = const_cast<char *>(text.data());
    long pos = 0;
    t_atom a;
    while (read(buffer.data(), &p, &pos, (long)text.size(), &a))
        if (pos > (long)text.size())
            abort();
}

std::vector<t_atom> atoms_of(t_binbuf *b)
{
    std::vector<t_atom> out;
    long tp = 0, vp = 0;
    t_atom a;
    while (binbuf_getatom(b, &tp, &vp, &a) == 0)
        out.push_back(a);
    return out;
}

bool same(const t_atom &a, const t_atom &b)
{
    if (a.a_type != b.a_type)
        return false;
    switch (a.a_type) {
    case ATOMTYPE_LONG:
    case ATOMTYPE_DOLLAR:
        return a.a_w.w_long == b.a_w.w_long;
    case ATOMTYPE_SYMBOL:
    case ATOMTYPE_DOLLSYM:
        return a.a_w.w_sym == b.a_w.w_sym;
    default:
        return true;
    }
}

std::string text_of(t_binbuf *b)
{
    t_handle h = sysmem_newhandle(0);
    long length = 0;
    if (binbuf_totext(b, h, &length) != 0)
        abort();
    std::string text(*h, (size_t)length);
    sysmem_freehandle(h);
    return text;
}

// Reads the text with the chosen lexer, writes it, reads the writing with
// the current lexer: the atoms must match.
void round_trip(const std::string &input, bool old_lexer, bool add)
{
    t_binbuf *first = binbuf_new();
    t_binbuf *second = binbuf_new();
    char *p = const_cast<char *>(input.data());
    long previous = cmdlex_setoldreadatom(old_lexer);
    long err = add ? binbuf_addtext(first, &p, (long)input.size()) : binbuf_text(first, &p, (long)input.size());
    cmdlex_setoldreadatom(previous);
    if (err)
        abort();
    std::string written = text_of(first);
    char *w = written.data();
    if (binbuf_text(second, &w, (long)written.size()))
        abort();
    std::vector<t_atom> a = atoms_of(first), b = atoms_of(second);
    if (a.size() != b.size())
        abort();
    for (size_t i = 0; i < a.size(); i++)
        if (!same(a[i], b[i]))
            abort();
    freeobject((t_object *)first);
    freeobject((t_object *)second);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = (zun_startup(), true);
    (void)started;
    std::string input(reinterpret_cast<const char *>(data), size);
    lex_all(readatom_new, input);
    lex_all(readatom_old, input);
    round_trip(input, false, false);
    round_trip(input, true, false);
    round_trip(input, false, true);
    return 0;
}
