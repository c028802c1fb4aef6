// Links into messages: the text of a "zun:" or "zunmessage:" link is cut
// into elements at its slashes, each element decoded and typed as a long, a
// float or a symbol, and the result sent to the zun object or out of the
// box.
#include "jpatcherlib/web/box/jweb_internal.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "core/kernel/base/post.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "webhelper/wire/webwire_text.h"

namespace {

// Digits throughout, but one point anywhere and a minus sign first.
bool is_number(const char *s, bool *point)
{
    size_t n = strlen(s);
    *point = false;
    if (n == 1)
        return s[0] >= '0' && s[0] <= '9';
    for (size_t i = 0; i < n; i++) {
        char c = s[i];
        if (c >= '0' && c <= '9')
            continue;
        if (c == '.' && !*point) {
            *point = true;
            continue;
        }
        if (c == '-' && i == 0)
            continue;
        return false;
    }
    return n > 0;
}

} // namespace

void jweb_link_atom(t_atom *a, const char *text)
{
    bool point = false;
    if (!text || !*text) {
        atom_setsym(a, gensym(""));
        return;
    }
    if (!is_number(text, &point)) {
        atom_setsym(a, gensym(text));
        return;
    }
    if (point)
        atom_setfloat(a, (t_atom_float)strtod(text, nullptr));
    else
        atom_setlong(a, (t_atom_long)strtoll(text, nullptr, 10));
}

bool jweb_link_elements(const char *text, std::vector<std::string> *elements)
{
    elements->clear();
    std::string_view t = text ? text : "";
    std::vector<std::string_view> raw;
    size_t start = 0;
    // A slash cuts unless it comes first or after a backslash, which stays.
    for (size_t i = 1; i < t.size(); i++)
        if (t[i] == '/' && t[i - 1] != '\\') {
            raw.push_back(t.substr(start, i - start));
            start = i + 1;
        }
    // A text ending in a cutting slash has no empty last element.
    if (start < t.size() || t.empty())
        raw.push_back(t.substr(start));
    for (std::string_view r : raw) {
        std::optional<std::string> decoded = webwire_percentdecode(r, false);
        if (!decoded) {
            elements->clear();
            return false;
        }
        elements->push_back(std::move(*decoded));
    }
    return true;
}

void jweb_zunmessage(t_jweb *x, long flag, const char *text)
{
    // A bare "zun:" names no message.
    if (flag == 0 && (!text || !*text))
        return;
    std::vector<std::string> elements;
    if (!jweb_link_elements(text, &elements)) {
        object_error((t_object *)x, "a link whose escapes are not UTF-8 text was not followed");
        return;
    }
    if (elements.empty())
        return;
    std::vector<t_atom> atoms(elements.size());
    for (size_t i = 0; i < elements.size(); i++)
        jweb_link_atom(&atoms[i], elements[i].c_str());
    if (flag) {
        outlet_anything((t_outlet *)x->w_outlet, gensym("zunmessage"), (short)atoms.size(), atoms.data());
        return;
    }
    t_object *zun = (t_object *)gensym("zun")->s_thing;
    if (!zun)
        return;
    t_symbol *msg = atom_gettype(&atoms[0]) == ATOMTYPE_SYMBOL ? atom_getsym(&atoms[0]) : gensym("");
    object_method_typed(zun, msg, (long)atoms.size() - 1, atoms.data() + 1, nullptr);
}
