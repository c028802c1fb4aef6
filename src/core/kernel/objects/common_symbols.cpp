// The common symbols table, made once and kept for the whole run. The field
// list is generated from scripts/common_symbols.txt; its order is the
// position order plug-ins rely on.
#include "core/kernel/objects/common_symbols.h"

#include <atomic>
#include <cstddef>
#include <mutex>

#include "core/kernel/objects/symbol.h"
#include "core/kernel/memory/sysmem.h"

// Each field must sit at the word its position names.
#define ZUN_COMMON_SYMBOL(position, field, text) \
    static_assert(offsetof(t_common_symbols_table, field) == (position) * sizeof(void *));
#include "core/kernel/objects/common_symbols_table.inc"
#undef ZUN_COMMON_SYMBOL
static_assert(sizeof(t_common_symbols_table) == (COMMON_SYMBOLS_COUNT + 1) * sizeof(void *));

namespace {

constexpr const char *k_texts[COMMON_SYMBOLS_COUNT] = {
#define ZUN_COMMON_SYMBOL(position, field, text) text,
#include "core/kernel/objects/common_symbols_table.inc"
#undef ZUN_COMMON_SYMBOL
};

std::atomic<t_common_symbols_table *> s_table{nullptr};
std::mutex s_table_lock;

// Fills a fresh block of words; null when memory ran out before it was
// complete.
t_common_symbols_table *make_table()
{
    auto *words = (void **)sysmem_newptr((long)sizeof(t_common_symbols_table));
    if (!words)
        return nullptr;
    words[0] = (void *)(t_ptr_int)COMMON_SYMBOLS_VERSION;
    for (long i = 0; i < COMMON_SYMBOLS_COUNT; i++) {
        words[i + 1] = gensym(k_texts[i]);
        if (!words[i + 1]) {
            sysmem_freeptr(words);
            return nullptr;
        }
    }
    return (t_common_symbols_table *)words;
}

} // namespace

void common_symbols_init(void)
{
    if (s_table.load(std::memory_order_acquire))
        return;
    // Bring the symbol table up before taking our lock: its set-up makes
    // this table itself, and would otherwise wait on us.
    gensym("");
    std::lock_guard<std::mutex> lock(s_table_lock);
    if (s_table.load(std::memory_order_relaxed))
        return;
    s_table.store(make_table(), std::memory_order_release);
}

t_common_symbols_table *common_symbols_gettable(void)
{
    common_symbols_init();
    return s_table.load(std::memory_order_acquire);
}
