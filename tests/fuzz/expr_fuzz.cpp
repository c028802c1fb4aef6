// Feeds arbitrary text to the expression language: the bytes are read into
// box atoms by the kernel's text lexer (from a block of exactly their size)
// and, as one word, straight to the expression lexer; whatever parses is
// evaluated with and without inlet values against two tables, one empty.
// Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "../support/tabledata_stub.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/lexer.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/startup.h"
#include "internals/expr/expr.h"

namespace {

// Makes the expression and evaluates it a few ways; every result must be a
// number or a symbol.
void exercise(long argc, t_atom *argv)
{
    t_atom types[EXPR_MAX_INLETS];
    auto *x = (t_expr *)expr_new(argc, argv, types);
    if (!x)
        return;
    t_atom in[EXPR_MAX_INLETS];
    for (int i = 0; i < EXPR_MAX_INLETS; i++) {
        switch (types[i].a_type) {
        case ATOMTYPE_FLOAT: atom_setfloat(in + i, -2.5f * (float)i); break;
        case ATOMTYPE_SYMBOL: atom_setsym(in + i, gensym(i % 2 ? "ft" : "fempty")); break;
        default: atom_setlong(in + i, i % 3 ? -7 * i : INT32_MIN); break;
        }
    }
    t_atom result;
    for (long count : {(long)EXPR_MAX_INLETS, 0L, 2L})
        if (expr_eval(x, count, in, &result) == 1 && result.a_type != ATOMTYPE_LONG &&
            result.a_type != ATOMTYPE_FLOAT && result.a_type != ATOMTYPE_SYMBOL)
            abort();
    object_free(x);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TableData *tables[2];
    static bool started = [] {
        zun_startup();
        // The console mirrors every error to standard output: not wanted here.
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, 1);
        tables[0] = new TableData("ft", {3, -1, 2147483647, INT32_MIN, 0, 9});
        tables[1] = new TableData("fempty", {});
        return true;
    }();
    (void)started;
    // The text in a block of exactly its size, so that a read past its end is caught.
    std::unique_ptr<char[]> text(new char[size ? size : 1]);
    if (size)
        memcpy(text.get(), data, size);
    static std::vector<char> token(LEXER_BUFFER_SIZE);
    std::vector<t_atom> atoms;
    char *p = text.get();
    long pos = 0;
    t_atom a;
    while (readatom(token.data(), &p, &pos, (long)size, &a))
        atoms.push_back(a);
    exercise((long)atoms.size(), atoms.data());

    // The whole text as one word, without making it a symbol.
    std::string word((const char *)data, size);
    t_symbol whole = {word.data(), nullptr};
    atom_setsym(&a, &whole);
    exercise(1, &a);
    return 0;
}
