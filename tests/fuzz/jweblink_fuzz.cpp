// fuzz: -max_len=1100
// Turns arbitrary link texts (as the helper hands them over: UTF-8, at most
// 1,023 bytes) into the elements and atoms a "zun:" or "zunmessage:" link
// sends. Elements come only from texts whose escapes are UTF-8, are UTF-8
// themselves, never outnumber the text's slashes by more than one, and each
// becomes one atom: a number whose text reads back as it, or a symbol of
// the element. Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/kernel/messages/atom.h"
#include "jpatcherlib/web/box/jweb_runtime.h"
#include "quiet_start.h"
#include "webhelper/wire/webwire_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_start_quietly();
    std::string_view raw((const char *)data, size);
    if (!webwire_isutf8(raw))
        return 0;
    std::string text(webwire_cututf8(raw, 1023));
    if (text.find('\0') != std::string::npos)
        return 0;
    std::vector<std::string> elements;
    if (!jweb_link_elements(text.c_str(), &elements)) {
        if (!elements.empty())
            abort();
        return 0;
    }
    size_t slashes = 0;
    for (char c : text)
        slashes += c == '/';
    if (elements.size() > slashes + 1)
        abort();
    for (const std::string &e : elements) {
        if (!webwire_isutf8(e))
            abort();
        t_atom a;
        jweb_link_atom(&a, e.c_str());
        if (atom_gettype(&a) == ATOMTYPE_SYMBOL && strcmp(atom_getsym(&a)->s_name, e.c_str()) != 0)
            abort();
    }
    return 0;
}
