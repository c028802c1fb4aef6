// The two tables of the helper's messages (see the header for each).
#include "webhelper/wire/webwire_verbs.h"

namespace {

using F = WebwireField;

// An entry lists its fields in the order the message carries them; for "find" the two flags are
// backwards, then new search.
const WebwireVerb k_to_helper[] = {
    {"trust", {F::long_text}},
    {"new", {F::id, F::count}},
    {"free", {F::id}},
    {"load", {F::id, F::long_text}},
    {"reload", {F::id}},
    {"scroll", {F::id, F::flag}},
    {"find", {F::id, F::text, F::flag, F::flag}},
    {"copy", {F::id}},
};

// "ready" speaks for the helper as a whole, so it alone here has no view id.
const WebwireVerb k_to_program[] = {
    {"ready", {}},
    {"title", {F::id, F::text}},
    {"history", {F::id, F::text}},
    {"error", {F::id, F::text}},
    {"link", {F::id, F::flag, F::text}},
    {"resource", {F::id, F::count, F::count, F::count}},
};

} // namespace

// The span refers to a static table and needs no freeing.
std::span<const WebwireVerb> webwire_to_helper(void)
{
    return k_to_helper;
}

std::span<const WebwireVerb> webwire_to_program(void)
{
    return k_to_program;
}
