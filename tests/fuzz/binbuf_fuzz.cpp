// fuzz: -max_len=65536
// Feeds arbitrary bytes to both lexers and to the message-buffer text reader,
// and checks that a value survives reading, writing and reading again: the
// atoms of the second reading equal the first (types, symbols, longs and
// placeholders exactly, floats to the precision the text keeps), and a third
// reading equals the second exactly. Built by scripts/fuzz.sh.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/kernel/messages/binbuf.h"
#include "core/kernel/messages/lexer.h"
#include "core/kernel/objects/object.h"
#include "core/shell/startup.h"
#include "core/kernel/memory/sysmem.h"

namespace {

// The input in a block of exactly its size, so that a read past its end is
// caught.
struct ExactInput {
    std::unique_ptr<char[]> bytes;
    long size;
    ExactInput(const uint8_t *data, size_t n) : bytes(new char[n ? n : 1]), size((long)n)
    {
        if (n)
            memcpy(bytes.get(), data, n);
    }
};

void lex_all(long (*read)(char *, char **, long *, long, t_atom *), const ExactInput &in)
{
    static std::vector<char> buffer(LEXER_BUFFER_SIZE);
    char *p = in.bytes.get();
    long pos = 0;
    t_atom a;
    while (read(buffer.data(), &p, &pos, in.size, &a))
        if (pos > in.size)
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

// Floats are written with six decimals and a display correction that may
// round the third decimal: close, not equal.
bool close_floats(float a, float b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::fabs((double)a - (double)b) <= 0.0011 + std::fabs((double)a) * 1e-6;
}

bool same(const t_atom &a, const t_atom &b, bool exact_floats)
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
    case ATOMTYPE_FLOAT:
        return exact_floats ? a.a_w.w_float == b.a_w.w_float : close_floats(a.a_w.w_float, b.a_w.w_float);
    default:
        return true;
    }
}

void expect_same(t_binbuf *x, t_binbuf *y, bool exact_floats)
{
    std::vector<t_atom> a = atoms_of(x), b = atoms_of(y);
    if (a.size() != b.size())
        abort();
    for (size_t i = 0; i < a.size(); i++)
        if (!same(a[i], b[i], exact_floats))
            abort();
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

// A buffer that reads the text of another with the current lexer.
t_binbuf *reread(t_binbuf *from)
{
    t_binbuf *to = binbuf_new();
    std::string written = text_of(from);
    ExactInput in(reinterpret_cast<const uint8_t *>(written.data()), written.size());
    char *w = in.bytes.get();
    if (binbuf_text(to, &w, in.size))
        abort();
    return to;
}

// Reads the input with the chosen lexer, then writes and reads it twice.
void round_trip(const ExactInput &input, bool old_lexer, bool add)
{
    t_binbuf *first = binbuf_new();
    char *p = input.bytes.get();
    long previous = cmdlex_setoldreadatom(old_lexer);
    long err = add ? binbuf_addtext(first, &p, input.size) : binbuf_text(first, &p, input.size);
    cmdlex_setoldreadatom(previous);
    if (err)
        abort();
    t_binbuf *second = reread(first);
    expect_same(first, second, false);
    t_binbuf *third = reread(second);
    expect_same(second, third, true);
    freeobject((t_object *)first);
    freeobject((t_object *)second);
    freeobject((t_object *)third);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = (zun_startup(), true);
    (void)started;
    ExactInput input(data, size);
    lex_all(readatom_new, input);
    lex_all(readatom_old, input);
    round_trip(input, false, false);
    round_trip(input, true, false);
    round_trip(input, false, true);
    return 0;
}
