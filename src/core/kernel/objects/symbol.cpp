// The symbol table: every name in the system interned once, so names compare
// by address. Look-ups of existing names take no lock; creation is serialised
// by one mutex and publishes each record only once it is fully written. The
// chains of dynamic names grow with the number of names, and each chain's
// head tells most names absent from it without a walk; names are hashed
// under a key drawn per process.
#include "core/kernel/objects/symbol.h"
#include "core/kernel/objects/symbol_internal.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <utility>
#include <vector>
#include <mutex>

#include <sys/mman.h>
#include <unistd.h>

#include "core/kernel/memory/keyedhash_internal.h"
#include "core/kernel/memory/pager_runtime.h"
#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/base/utils.h"

t_symbol *ps_int, *ps_bang, *ps_float, *ps_list, *ps_set, *ps_in1, *ps_in2, *ps_ft1, *ps_ft2,
    *ps_assist, *ps_anything, *ps_dblclick, *ps_click, *ps_enable, *ps_update, *ps_nothing,
    *ps_symbol, *ps_monitor;

namespace {

constexpr uint32_t k_static_slots = 1973;      // open addressing, well over twice the names
// Chain counts, primes of about twice the one before; the table starts with
// the first and moves to the next once it holds more names than chains.
constexpr uint32_t k_chain_counts[] = {
    32749, 65521, 131071, 262139, 524287, 1048573, 2097143, 4194301, 8388593, 16777213,
    33554393, 67108859, 134217689, 268435399, 536870909, 1073741789,
};
constexpr size_t k_name_max_len = 32767;          // longer names are cut
constexpr size_t k_record_block_size = 65536;     // holds a record of the longest name
// Large tables are looked up at random across many megabytes: their chain
// heads and, past this many names, their records lie in huge pages, so that
// a look-up misses the address cache less often.
constexpr size_t k_huge_page = size_t(2) << 20;
constexpr long k_huge_records_from = 32768;
constexpr size_t k_unique_pool_reuse = 10000;  // reuse pooled names beyond this many

// The most used message and class names: "zun" first, the empty name last.
constexpr const char *STATIC_NAMES[] = {
    "zun", "bang", "int", "float", "list", "anything", "symbol", "set", "free", "assist", "new",
    "#N", "#P", "#B", "patcher", "in1", "in2", "in3", "in4", "in5", "in6", "in7", "in8", "in9",
    "ft1", "ft2", "ft3", "ft4", "ft5", "ft6", "ft7", "ft8", "ft9", "dblclick", "click", "enable",
    "update", "monitor", "loadbang", "closebang", "notify", "getattr", "setattr", "attr_modified",
    "attributes", "obex", "box", "nobox", "inletinfo", "dump", "clear", "read", "write", "open",
    "close", "wclose", "save", "saveas", "savebox", "psave", "vis", "invis", "info", "name",
    "size", "value", "type", "text", "getvalueof", "setvalueof", "preset", "pattr", "pattrstorage",
    "pattrhub", "pattrmarker", "pattrforward", "autopattr", "bpatcher", "jpatcher", "jbox",
    "jpatchline", "newobj", "newex", "message", "comment", "connect", "disconnect", "hidden",
    "fasten", "window", "pop", "vpatcher", "user", "vpreset", "toolbox", "zunapplication",
    "thispatcher", "patcherargs", "subpatcher", "p", "poly", "metro", "toggle", "button", "number",
    "flonum", "inlet", "outlet", "pack", "pak", "unpack", "route", "routepass", "select", "sel",
    "gate", "switch", "trigger", "t", "b", "i", "f", "counter", "delay", "del", "pipe", "line",
    "print", "send", "receive", "s", "r", "forward", "v", "table", "coll", "funbuf", "uzi",
    "random", "drunk", "accum", "+", "-", "*", "/", "%", "!-", "!/", "==", "!=", ">", "<", ">=",
    "<=", "&&", "||", "&", "|", "<<", ">>", "abs", "clip", "scale", "expr", "if", "prepend",
    "append", "zl", "iter", "thresh", "bucket", "buddy", "change", "speedlim", "qlim", "timer",
    "tempo", "cpuclock", "date", "loadmess", "deferlow", "defer", "pv", "pvar", "join", "unjoin",
    "sprintf", "tosymbol", "fromsymbol", "atoi", "itoa", "regexp", "dict", "dict.pack",
    "dict.unpack", "dict.route", "dict.iter", "dict.view", "dict.group", "dict.join", "dict.print",
    "array", "string", "js", "jstrigger", "ctlin", "ctlout", "notein", "noteout", "midiin",
    "midiout", "midiparse", "midiformat", "bendin", "bendout", "pgmin", "pgmout", "touchin",
    "touchout", "polyin", "polyout", "rtin", "sysexin", "seq", "mtr", "makenote", "stripnote",
    "flush", "sustain", "borax", "key", "keyup", "mousestate", "modifiers", "kslider", "slider",
    "dial", "umenu", "textedit", "live.dial", "live.toggle", "live.button", "live.numbox",
    "live.slider", "live.menu", "live.text", "live.tab", "panel", "fpic", "ubutton", "led",
    "matrixctrl", "multislider", "itable", "pictctrl", "pictslider", "radiogroup", "tab", "swatch",
    "nslider", "rslider", "hslider", "gswitch", "gswitch2", "incdec", "attrui", "mouse",
    "mousedown", "mousedrag", "mouseup", "mouseenter", "mouseleave", "mousemove", "mousewheel",
    "keyfilter", "paint", "focusgained", "focuslost", "deselect", "readagain", "writeagain",
    "import", "export", "front", "title", "setname", "getname", "bounds", "rect", "patching_rect",
    "presentation_rect", "presentation", "fontname", "fontsize", "fontface", "color", "bgcolor",
    "textcolor", "border", "rounded", "varname", "id", "maxclass", "numinlets", "numoutlets",
    "outlettype", "parameter_enable", "annotation", "hint", "style", "ignoreclick", "background",
    "fixwidth", "getstate", "setstate", "store", "recall", "delete", "insert", "remove", "next",
    "prev", "goto", "start", "stop", "pause", "resume", "reset", "step", "interval", "active",
    "min", "max", "range", "mode", "sort", "reverse", "length", "nth", "slice", "rotate", "lookup",
    "merge", "stream", "queue", "group", "filter", "union", "sect", "swap", "sub", "thru", "wrap",
    "exclude", "include", "setmin", "setmax", "multiplier", "inc", "dec", "up", "down", "flags",
    "resize", "getsize", "contents", "settext", "drop", "fetch", "refer", "renumber", "subsymbol",
    "separate", "sym", "fill", "file", "filename", "filetype", "path", "folder", "types", "prefix",
    "listen", "dictionary", "getattributes", "setfocus", "obj", "object", "class", "classname",
    "namespace", "getvalue", "setvalue", "attr_get", "attr_getnames", "attr_gettarget",
    "dynlet_begin", "dynlet_end", "typedmess", "retain", "release", "getbox", "getpatcher",
    "getfirstobject", "getnextobject", "getnamedbox", "getvarname", "patcherview", "getbgcolor",
    "#C", "#X", "#T", "#D", "#A", "#0", "#1", "#2", "#3", "#4", "#5", "#6", "#7", "#8", "#9",
    "gimme", "long", "double", "char", "atom", "float32", "float64", "int32", "int64", "pointer",
    "true", "false", "on", "off", "yes", "no", "none", "default", "auto", "all", "left", "right",
    "top", "bottom", "center", "width", "height", "x", "y", "w", "h", "red", "green", "blue",
    "alpha", "rgb", "rgba", "hsl", "dirty", "quit", "stderr", "stdout", "error", "warn", "post",
    "bug", "cpost", "object_post", "symcount", "usecontext", "setcontext", "sched_start",
    "__takeover", "##suspend##", "##_initialenable_##", "clock_setowner", "qelem_setowner",
    "##plugsync_host##", "fileformat", "formats", "definesniffer", "definekind", "dumpkinds",
    "oblist", "findertest", "disablecfmobjects", "showdoc", "interval_ms", "timeout", "tick",
    "ticks", "ms", "hz", "bars", "beats", "units", "bbu", "transport", "fps", "samples", "seconds",
    "attr_setdisabled", "attrname", "getname_attr", "label", "units_label", "unitstyle",
    "enumvals", "enumindex", "onoff", "jboxattr", "invisible", "hidefromquickref", "category",
    "order", "basic", "save_attr", "obj_attr_offset", "attr_offset", "get", "getter", "setter",
    "filterget", "filterset", "readonly", "visible", "paint_attr", "patcher_attrs", "",

};
constexpr size_t k_static_count = sizeof STATIC_NAMES / sizeof STATIC_NAMES[0];

// A dynamic record: the symbol, the next record of its chain, the name's
// hash and length, and right after it the name itself, so that a look-up
// compares a short name on the record's own cache line. The link is written
// before the record is published and changes only when the chains grow.
struct DynSym {
    t_symbol sym;
    std::atomic<DynSym *> next;
    uint32_t hash;
    uint32_t len;
    char *text() { return reinterpret_cast<char *>(this + 1); }
};

// Bytes a record of a name of len bytes takes, its zero and padding included.
constexpr size_t record_size(size_t len)
{
    return (sizeof(DynSym) + len + 1 + alignof(DynSym) - 1) & ~(alignof(DynSym) - 1);
}
static_assert(record_size(k_name_max_len) <= k_record_block_size);

// A chain's head: its first record's address in the low bits, and in the
// top ones a filter of the hashes of all its records. A name whose bit is
// clear is in none of them: a new name is then found absent without a walk
// through records lying anywhere in memory. Records lie below the top bits
// (push_block sees to it).
using Head = uintptr_t;
constexpr int k_filter_shift = 48;
constexpr Head k_record_bits = (Head(1) << k_filter_shift) - 1;

inline DynSym *head_record(Head head)
{
    return reinterpret_cast<DynSym *>(head & k_record_bits);
}

// A hash's bit in the filter: from its top bits, which the chain's index
// (the hash modulo a prime) leaves free to differ.
inline Head filter_bit(uint32_t h)
{
    return Head(1) << (k_filter_shift + (h >> 28));
}

// The head once r is put first in a chain headed by head.
inline Head head_with(Head head, DynSym *r)
{
    return reinterpret_cast<Head>(r) | (head & ~k_record_bits) | filter_bit(r->hash);
}

// Memory of bytes, in huge pages when it spans at least one (the kernel
// may still give small ones); released with free.
void *table_alloc(size_t bytes)
{
    if (bytes < k_huge_page)
        return malloc(bytes);
    bytes = (bytes + k_huge_page - 1) & ~(k_huge_page - 1);
    void *mem = aligned_alloc(k_huge_page, bytes);
    if (mem)
        madvise(mem, bytes, MADV_HUGEPAGE);   // a hint: failing leaves small pages
    return mem;
}

struct FreeDeleter {
    void operator()(void *p) const { free(p); }
};

// Makes the pages of [p, p + bytes) resident at once, as if each were
// written, but without a fault for each. A hint: where it fails, pages still
// come one fault at a time.
void populate(void *p, size_t bytes)
{
    static const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
    uintptr_t start = reinterpret_cast<uintptr_t>(p) & ~(page - 1);
    uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes + page - 1) & ~(page - 1);
    madvise(reinterpret_cast<void *>(start), end - start, MADV_POPULATE_WRITE);
}

// One generation of chain heads. A chain's index is the hash modulo the
// count, taken with a precomputed reciprocal (no division on look-up).
struct Chains {
    uint32_t count;
    uint64_t reciprocal;                          // UINT64_MAX / count + 1
    std::unique_ptr<std::atomic<Head>[], FreeDeleter> heads;
    std::unique_ptr<Chains> older;                // kept: readers may still walk them

    // In memory of table_alloc made resident ahead (mem), or else in new
    // memory made resident now.
    explicit Chains(uint32_t n, void *mem = nullptr)
        : count(n), reciprocal(UINT64_MAX / n + 1),
          heads(static_cast<std::atomic<Head> *>(mem ? mem : table_alloc(n * sizeof(std::atomic<Head>))))
    {
        if (!heads)
            return;
        // Names land on chains at random: the first few thousand reach
        // every page of heads.
        if (!mem)
            populate(heads.get(), n * sizeof(std::atomic<Head>));
        for (uint32_t i = 0; i < n; i++)
            new (&heads[i]) std::atomic<Head>(0);
    }
    uint32_t index(uint32_t h) const
    {
        return (uint32_t)(((unsigned __int128)(reciprocal * h) * count) >> 64);
    }
    std::atomic<Head> &chain(uint32_t h) { return heads[index(h)]; }
};

// The head of a block of records, which lie one after another after it in
// the order they were made; used counts the bytes taken so far out of size.
struct RecordBlock {
    RecordBlock *prev;
    size_t used;
    size_t size;
    unsigned char *bytes() { return reinterpret_cast<unsigned char *>(this + 1); }
};
static_assert(sizeof(RecordBlock) % alignof(DynSym) == 0);

// What the creating side owns; only touched under g_symtab_critical. A
// large table's next block of records and next set of chain heads are
// taken some names before they are needed and made resident meanwhile, on
// the pager's thread, so that neither is faulted in while names wait.
struct Store {
    RecordBlock *records = nullptr;
    long dynamic_count = 0;
    void *spare_block = nullptr;   // k_huge_page bytes of table_alloc
    void *next_heads = nullptr;    // next_count heads' bytes of table_alloc
    uint32_t next_count = 0;
};

std::mutex g_symtab_critical;
Store s_store;
std::atomic<bool> s_ready{false};
t_symbol s_statics[k_static_count];
t_symbol *s_static_table[k_static_slots];   // read-only once s_ready is set
// The current chains, swapped for a larger set (under the lock) as names come.
std::atomic<Chains *> s_chains{nullptr};
// Their owner, never destroyed: a thread still running while the process
// exits (a connection finishing its reply, say) may look a name up after
// the program's static objects are gone.
std::unique_ptr<Chains> &chains_owner()
{
    static auto *owner = new std::unique_ptr<Chains>;
    return *owner;
}

std::atomic<bool> s_mess_context_inuse{false};
std::atomic<int> s_mess_context{0};        // 0..999, shown as three digits

std::mutex _unique_symbol_lock;
std::deque<t_symbol *> _unique_symbol_pool;
std::atomic<long> _object_uid{0};

// A name as looked up: its bytes, already cut to the longest kept length.
struct Name {
    const char *text;
    size_t len;
};

// The whole name under the process's key: a document cannot choose names
// that share a chain, and names differing only after a long shared prefix
// ("parameter_1", "parameter_2") spread over the chains all the same.
uint32_t rawhash(Name n)
{
    return (uint32_t)hash_bytes(n.text, n.len);
}

// The length of s's first len bytes up to a zero among them.
size_t before_zero(const char *s, size_t len)
{
    const void *zero = memchr(s, 0, len);
    return zero ? (size_t)(static_cast<const char *>(zero) - s) : len;
}

// strncmp, not memcmp: a stored text shorter than the name must not be read past its end.
bool name_equals(const char *stored, Name n)
{
    return strncmp(stored, n.text, n.len) == 0 && stored[n.len] == '\0';
}

bool record_equals(DynSym *r, Name n, uint32_t h)
{
    return r->hash == h && r->len == n.len && memcmp(r->text(), n.text, n.len) == 0;
}

// The first slot a hash probes: the hash scaled to the table, by one
// multiplication rather than a division on every look-up.
uint32_t static_slot(uint32_t h)
{
    return (uint32_t)(((uint64_t)h * k_static_slots) >> 32);
}

// Inlined into the look-up of every name, which most names leave through.
[[gnu::always_inline]] inline t_symbol *static_lookup(Name n, uint32_t h)
{
    for (uint32_t i = static_slot(h); s_static_table[i]; i = i + 1 == k_static_slots ? 0 : i + 1) {
        if (name_equals(s_static_table[i]->s_name, n))
            return s_static_table[i];
    }
    return nullptr;
}

// Walks a chain, unless its filter says the name is in none of its records.
// Without the lock a walk may run while the chains grow and miss a name
// that exists; the caller then looks again under the lock.
DynSym *chain_lookup(Head head, Name n, uint32_t h)
{
    if (!(head & filter_bit(h)))
        return nullptr;
    for (DynSym *r = head_record(head); r; r = r->next.load(std::memory_order_acquire)) {
        if (record_equals(r, n, h))
            return r;
    }
    return nullptr;
}

// The names interned lately, by a cheap hash of their bytes: most names are
// asked for again and again (the keys and classes of every box), and a
// remembered one is answered after one comparison of its text, without the
// keyed hash. The cheap hash decides only where a name is remembered: names
// that share a cell merely take turns in it, so a document that makes them
// collide costs no more than the keyed look-up. Symbols never move or
// change their text; the cells are cleared when the table is freed.
constexpr size_t k_recent_cells = 4096;
std::atomic<t_symbol *> s_recent[k_recent_cells];

inline uint64_t load_word(const char *p, size_t bytes)
{
    uint64_t w = 0;
    memcpy(&w, p, bytes);
    return w;
}

std::atomic<t_symbol *> &recent_cell(Name n)
{
    uint64_t a, b;
    if (n.len >= 8) {
        a = load_word(n.text, 8);
        b = load_word(n.text + n.len - 8, 8);
    } else if (n.len >= 4) {
        a = load_word(n.text, 4);
        b = load_word(n.text + n.len - 4, 4);
    } else {
        const auto *p = reinterpret_cast<const unsigned char *>(n.text);
        a = n.len ? p[0] | (uint64_t)p[n.len / 2] << 8 | (uint64_t)p[n.len - 1] << 16 : 0;
        b = 0;
    }
    uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ ((b + n.len) * 0xC2B2AE3D27D4EB4Full);
    return s_recent[(h >> 52) & (k_recent_cells - 1)];
}

// Points the named variables at their static records, once those are placed.
void bind_named_variables()
{
    struct Binding {
        const char *name;
        t_symbol **var;
    };
    static const Binding bindings[] = {
        {"int", &ps_int}, {"bang", &ps_bang}, {"float", &ps_float}, {"list", &ps_list},
        {"set", &ps_set}, {"in1", &ps_in1}, {"in2", &ps_in2}, {"ft1", &ps_ft1},
        {"ft2", &ps_ft2}, {"assist", &ps_assist}, {"anything", &ps_anything},
        {"dblclick", &ps_dblclick}, {"click", &ps_click}, {"enable", &ps_enable},
        {"update", &ps_update}, {"", &ps_nothing}, {"symbol", &ps_symbol},
        {"monitor", &ps_monitor},
    };
    for (const Binding &b : bindings) {
        Name n{b.name, strlen(b.name)};
        if (t_symbol *s = static_lookup(n, rawhash(n)))
            *b.var = s;
    }
}

// Fills the static records.
void symbols_init()
{
    for (size_t i = 0; i < k_static_count; i++) {
        s_statics[i].s_name = const_cast<char *>(STATIC_NAMES[i]);
        s_statics[i].s_thing = nullptr;
    }
}

// Places each static record at the first free slot from its hash on.
void hashstatics()
{
    symbols_init();
    std::fill(std::begin(s_static_table), std::end(s_static_table), nullptr);
    for (t_symbol &s : s_statics) {
        uint32_t i = static_slot(rawhash({s.s_name, strlen(s.s_name)}));
        while (s_static_table[i])
            i = i + 1 == k_static_slots ? 0 : i + 1;
        s_static_table[i] = &s;
    }
    bind_named_variables();
}

// Starts a new block of records; the rest of the old one is left. A large
// table takes a huge page at a time. The block is filled from its start on,
// a name at a time: its pages are made resident meanwhile, on the pager's
// thread.
bool push_block(RecordBlock *&head, long names, void *&spare)
{
    const size_t bytes = names >= k_huge_records_from ? k_huge_page : sizeof(RecordBlock) + k_record_block_size;
    RecordBlock *b;
    if (spare && bytes == k_huge_page) {
        b = static_cast<RecordBlock *>(std::exchange(spare, nullptr));
    } else {
        b = static_cast<RecordBlock *>(table_alloc(bytes));
        if (!b)
            return false;
        pager_ahead(b, bytes);
    }
    if (reinterpret_cast<uintptr_t>(b) + bytes > k_record_bits) {
        free(b);   // beyond what a chain's head can address
        return false;
    }
    b->prev = head;
    b->used = 0;
    b->size = bytes - sizeof(RecordBlock);
    head = b;
    return true;
}

void free_blocks(RecordBlock *&b)
{
    while (b) {
        RecordBlock *prev = b->prev;
        free(b);
        b = prev;
    }
}

// Moves every record to a set of chains about twice as many (lock held).
// Records are relinked in place, block by block in the order they lie in
// memory (walking the old chains would visit them at random): a reader
// walking an old chain meanwhile only ever sees whole records and finite
// chains, at worst missing a name.
void grow_chains()
{
    Chains *old = s_chains.load(std::memory_order_relaxed);
    const uint32_t *next = std::upper_bound(std::begin(k_chain_counts), std::end(k_chain_counts), old->count);
    if (next == std::end(k_chain_counts))
        return;
    void *ready = std::exchange(s_store.next_heads, nullptr);
    if (ready && s_store.next_count != *next) {
        free(ready);   // taken for another count: never of use now
        ready = nullptr;
    }
    auto grown = std::make_unique<Chains>(*next, ready);
    if (!grown->heads)
        return;   // longer chains, but still a working table
    // The new heads are written at random: a run of records has its heads
    // fetched before any of them is written.
    constexpr size_t k_run = 32;
    DynSym *run[k_run];
    for (RecordBlock *b = s_store.records; b; b = b->prev) {
        size_t at = 0;
        while (at < b->used) {
            size_t n = 0;
            for (; n < k_run && at < b->used; n++) {
                run[n] = reinterpret_cast<DynSym *>(b->bytes() + at);
                at += record_size(run[n]->len);
                __builtin_prefetch(&grown->chain(run[n]->hash), 1);
            }
            for (size_t i = 0; i < n; i++) {
                std::atomic<Head> &to = grown->chain(run[i]->hash);
                const Head was = to.load(std::memory_order_relaxed);
                run[i]->next.store(head_record(was), std::memory_order_release);
                to.store(head_with(was, run[i]), std::memory_order_relaxed);
            }
        }
    }
    grown->older = std::move(chains_owner());
    chains_owner() = std::move(grown);
    s_chains.store(chains_owner().get(), std::memory_order_release);
}

// Takes a large table's next record block as soon as one is started (the
// pager may have other ranges to make resident first), and its next chain
// heads once there are three quarters as many names as chains, each handed
// to the pager (lock held). Hints only: what cannot be taken now is taken
// when it is needed.
void take_ahead(Store &st)
{
    if (st.dynamic_count >= k_huge_records_from && !st.spare_block) {
        st.spare_block = table_alloc(k_huge_page);
        if (st.spare_block)
            pager_ahead(st.spare_block, k_huge_page);
    }
    // Heads of less than a big page are made resident at once when needed.
    const Chains *now = s_chains.load(std::memory_order_relaxed);
    if (st.next_heads || (size_t)now->count * sizeof(std::atomic<Head>) < k_huge_page / 2 ||
        (uint64_t)st.dynamic_count < (uint64_t)now->count / 4 * 3)
        return;
    const uint32_t *next = std::upper_bound(std::begin(k_chain_counts), std::end(k_chain_counts), now->count);
    const size_t bytes = next == std::end(k_chain_counts) ? 0 : (size_t)*next * sizeof(std::atomic<Head>);
    if (bytes < k_huge_page)
        return;
    if ((st.next_heads = table_alloc(bytes))) {
        st.next_count = *next;
        pager_ahead(st.next_heads, bytes);
    }
}

// Makes the record for a name not yet in its chain (lock held).
t_symbol *newsym(Name n, uint32_t h)
{
    if ((uint64_t)s_store.dynamic_count >= s_chains.load(std::memory_order_relaxed)->count)
        grow_chains();
    std::atomic<Head> &chain = s_chains.load(std::memory_order_relaxed)->chain(h);
    Store &st = s_store;
    const size_t size = record_size(n.len);
    if (st.records->size - st.records->used < size && !push_block(st.records, st.dynamic_count, st.spare_block)) {
        debug_printf("no space for new symbol");
        return nullptr;
    }
    auto *r = new (st.records->bytes() + st.records->used) DynSym;
    st.records->used += size;
    char *text = r->text();
    memcpy(text, n.text, n.len);
    text[n.len] = '\0';
    r->sym.s_name = text;
    r->sym.s_thing = nullptr;
    r->hash = h;
    r->len = (uint32_t)n.len;
    const Head was = chain.load(std::memory_order_relaxed);
    r->next.store(head_record(was), std::memory_order_relaxed);
    // Readers walk chains without the lock: they may only see whole records.
    chain.store(head_with(was, r), std::memory_order_release);
    st.dynamic_count++;
    take_ahead(st);
    return &r->sym;
}

bool table_ready()
{
    if (s_ready.load(std::memory_order_acquire))
        return true;
    mess_init();
    return s_ready.load(std::memory_order_acquire);
}

// Context substitution: "---rest" becomes the three context digits + "rest".
// The buffer is the caller's, so threads never share it.
class ContextName {
public:
    // s holds len bytes and no zero among them.
    ContextName(const char *s, size_t len) : m_text(s), m_len(len)
    {
        if (!s_mess_context_inuse.load(std::memory_order_relaxed))
            return;
        if (len < 3 || memcmp(s, "---", 3) != 0 || (len > 3 && s[3] == '-'))
            return;
        const char *rest = s + 3;
        len = std::min(len - 3, k_name_max_len);
        char *buf = m_small;
        if (len + 4 > sizeof m_small)
            buf = m_big = static_cast<char *>(malloc(len + 4));
        if (!buf) {
            m_text = nullptr;
            return;
        }
        int digits = s_mess_context.load(std::memory_order_relaxed);
        buf[0] = char('0' + digits / 100);
        buf[1] = char('0' + digits / 10 % 10);
        buf[2] = char('0' + digits % 10);
        memcpy(buf + 3, rest, len);
        buf[len + 3] = '\0';
        m_text = buf;
        m_len = len + 3;
    }
    ~ContextName() { free(m_big); }
    ContextName(const ContextName &) = delete;
    ContextName &operator=(const ContextName &) = delete;

    // Null when there was no room for the substituted name.
    const char *text() const { return m_text; }
    // The name's length, cut to the longest kept.
    size_t len() const { return std::min(m_len, k_name_max_len); }

private:
    const char *m_text;
    size_t m_len;
    char *m_big = nullptr;
    char m_small[256];
};

void unique_pool_give_back(t_symbol *s)
{
    std::lock_guard<std::mutex> lock(_unique_symbol_lock);
    try {
        _unique_symbol_pool.push_back(s);
    } catch (...) {
        // Losing a pooled name only means a fresh one is made later.
    }
}

t_symbol *unique_pool_take()
{
    std::lock_guard<std::mutex> lock(_unique_symbol_lock);
    if (_unique_symbol_pool.size() <= k_unique_pool_reuse)
        return nullptr;
    t_symbol *s = _unique_symbol_pool.front();
    _unique_symbol_pool.pop_front();
    return s;
}

// The text of a unique name, "u%03ld%06ld" of the random part and the
// counter, written without the formatting machinery: a box is registered
// under one of these names each time one is made.
struct UniqueText {
    char text[40];
};

UniqueText unique_text(long random, long uid)
{
    UniqueText u;
    char digits[24];
    int n = 0;
    unsigned long v = (unsigned long)uid;
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    while (n < 6)
        digits[n++] = '0';
    char *p = u.text;
    *p++ = 'u';
    *p++ = char('0' + random / 100);
    *p++ = char('0' + random / 10 % 10);
    *p++ = char('0' + random % 10);
    while (n)
        *p++ = digits[--n];
    *p = '\0';
    return u;
}

long compare_texts(const t_symbol *a, const t_symbol *b)
{
    if (!a || !b)
        return b == nullptr;   // null symbols sort last
    return strcmp(a->s_name, b->s_name) <= 0;
}

} // namespace

namespace {

// The symbol of a name a walk without the lock did not find in the chain
// headed by head of the chains walked (lock held). Another thread may have
// made it since, or the walk may have run while the chains grew; when
// neither the chains nor this chain's head changed, the walk stands.
t_symbol *find_or_make(Name n, uint32_t h, const Chains *walked, Head head, bool *made)
{
    Chains *now = s_chains.load(std::memory_order_relaxed);
    Head nowhead = now->chain(h).load(std::memory_order_relaxed);
    if (now != walked || nowhead != head) {
        if (DynSym *r = chain_lookup(nowhead, n, h))
            return &r->sym;
    }
    *made = true;
    return newsym(n, h);
}

// The symbol of a name, found in the static table or the chains, or made
// (*made set).
t_symbol *intern(Name n, bool *made)
{
    uint32_t h = rawhash(n);
    if (t_symbol *st = static_lookup(n, h))
        return st;
    Chains *chains = s_chains.load(std::memory_order_acquire);
    Head head = chains->chain(h).load(std::memory_order_acquire);
    if (DynSym *r = chain_lookup(head, n, h))
        return &r->sym;
    std::lock_guard<std::mutex> lock(g_symtab_critical);
    return find_or_make(n, h, chains, head, made);
}

// The symbol of a name already cut to the longest kept length.
t_symbol *lookup_name(Name n)
{
    std::atomic<t_symbol *> &recent = recent_cell(n);
    if (t_symbol *known = recent.load(std::memory_order_acquire); known && name_equals(known->s_name, n))
        return known;
    // A name made just now is not remembered: a load makes thousands of
    // names used once (the ids of its boxes), which would push out the
    // names asked for again and again.
    bool made = false;
    t_symbol *found = intern(n, &made);
    if (found && !made)
        recent.store(found, std::memory_order_release);
    return found;
}

// A name while a context is in use, which may need its prefix replaced;
// kept out of line, so that other look-ups carry no buffer for it.
[[gnu::noinline]] t_symbol *lookup_in_context(const char *s, size_t len)
{
    ContextName cn(s, len);
    if (!cn.text()) {
        debug_printf("no space for new string");
        return nullptr;
    }
    return lookup_name({cn.text(), cn.len()});
}

// s holds len bytes and no zero among them.
t_symbol *lookup_text(const char *s, size_t len)
{
    if (s_mess_context_inuse.load(std::memory_order_relaxed)) [[unlikely]]
        return lookup_in_context(s, len);
    return lookup_name({s, std::min(len, k_name_max_len)});
}

} // namespace

t_symbol *gensym(const char *s)
{
    if (!s)
        s = "";
    if (!table_ready())
        return nullptr;
    // Three more than the longest name: a context prefix is replaced.
    return lookup_text(s, strnlen(s, k_name_max_len + 3));
}

t_symbol *gensym_len(const char *s, size_t len)
{
    if (!table_ready())
        return nullptr;
    return lookup_text(s, before_zero(s, len));
}

namespace {

// A name gensym_many did not find without the lock: where its symbol goes,
// its hash and the head of its chain when it was walked.
struct Missing {
    size_t at;
    uint32_t hash;
    Head head;
};

// Makes the missing names, under the lock taken once for all of them. A
// chain that changed since its walk is walked again: another thread may
// have made the name, or an earlier name of the same batch.
void make_missing(const Name *batch, const Missing *missing, size_t count, const Chains *walked, t_symbol **syms)
{
    std::lock_guard<std::mutex> lock(g_symtab_critical);
    bool made = false;
    for (size_t m = 0; m < count; m++)
        syms[missing[m].at] = find_or_make(batch[m], missing[m].hash, walked, missing[m].head, &made);
}

} // namespace

void gensym_many(const t_symbol_text *names, size_t count, t_symbol **syms)
{
    if (!table_ready())
        return std::fill(syms, syms + count, nullptr);
    if (s_mess_context_inuse.load(std::memory_order_relaxed)) [[unlikely]] {
        for (size_t i = 0; i < count; i++)
            syms[i] = gensym_len(names[i].text, names[i].len);
        return;
    }
    // Names are hashed k_ahead look-ups before their turn and their chain
    // head fetched; half-way there the head's first record is fetched.
    // Names found in no chain are made together, k_batch at a time, under
    // one taking of the lock. The remembered names are passed by: the
    // caller looks these names up together because it did not know them.
    constexpr size_t k_ahead = 16;
    constexpr size_t k_batch = 64;
    Name ahead[k_ahead];
    uint32_t hashes[k_ahead];
    Name batch[k_batch];
    Missing missing[k_batch];
    size_t missed = 0;
    Chains *chains = s_chains.load(std::memory_order_acquire);
    for (size_t i = 0; i < count + k_ahead; i++) {
        // The name k_ahead before this one takes its turn first: the ring's
        // cell is then free for this one.
        if (i >= k_ahead) {
            const size_t at = i - k_ahead;
            const Name n = ahead[i % k_ahead];
            const uint32_t h = hashes[i % k_ahead];
            if (t_symbol *st = static_lookup(n, h)) {
                syms[at] = st;
            } else {
                Head head = chains->chain(h).load(std::memory_order_acquire);
                if (DynSym *r = chain_lookup(head, n, h)) {
                    syms[at] = &r->sym;
                } else {
                    batch[missed] = n;
                    missing[missed++] = {at, h, head};
                    if (missed == k_batch) {
                        make_missing(batch, missing, missed, chains, syms);
                        missed = 0;
                        chains = s_chains.load(std::memory_order_acquire);
                    }
                }
            }
        }
        if (i < count) {
            Name n{names[i].text, std::min(before_zero(names[i].text, names[i].len), k_name_max_len)};
            ahead[i % k_ahead] = n;
            hashes[i % k_ahead] = rawhash(n);
            __builtin_prefetch(&chains->chain(hashes[i % k_ahead]));
        }
        if (i >= k_ahead / 2 && i - k_ahead / 2 < count) {
            const uint32_t h = hashes[(i - k_ahead / 2) % k_ahead];
            const Head head = chains->chain(h).load(std::memory_order_acquire);
            if (head & filter_bit(h))
                __builtin_prefetch(head_record(head));
        }
    }
    if (missed)
        make_missing(batch, missing, missed, chains, syms);
}

void mess_init(void)
{
    std::lock_guard<std::mutex> lock(g_symtab_critical);
    if (s_ready.load(std::memory_order_relaxed))
        return;
    if (!push_block(s_store.records, 0, s_store.spare_block)) {
        debug_printf("no space for symtab 2");
        return;
    }
    auto chains = std::make_unique<Chains>(k_chain_counts[0]);
    if (!chains->heads) {
        debug_printf("no space for symtab 3");
        return;
    }
    chains_owner() = std::move(chains);
    s_chains.store(chains_owner().get(), std::memory_order_relaxed);
    // The remembered names, too, are reached at random from the first.
    populate(s_recent, sizeof s_recent);
    hashstatics();
    s_ready.store(true, std::memory_order_release);
}

void mess_free(void)
{
    std::lock_guard<std::mutex> lock(g_symtab_critical);
    s_ready.store(false, std::memory_order_release);
    for (std::atomic<t_symbol *> &cell : s_recent)
        cell.store(nullptr, std::memory_order_relaxed);
    s_chains.store(nullptr, std::memory_order_relaxed);
    chains_owner().reset();
    std::fill(std::begin(s_static_table), std::end(s_static_table), nullptr);
    free_blocks(s_store.records);
    free(s_store.spare_block);
    free(s_store.next_heads);
    s_store = Store{};
}

long symbol_count(void)
{
    std::lock_guard<std::mutex> lock(g_symtab_critical);
    return (long)k_static_count + s_store.dynamic_count;
}

long symtab_total(void)
{
    long total = symbol_count();
    // Posted outside the lock: the console may make symbols of its own.
    post("%ld static symbols", (long)k_static_count);
    return total;
}

namespace {

struct ChainStats {
    int total = 0, min = 1073741824, max = 0;
    int first = -1, last = -1;
    int empty = 0, small = 0, medium = 0, large = 0;
};

// The length of every chain, counted under the lock so that no chain moves
// meanwhile; the report is written afterwards.
std::vector<int> chain_lengths()
{
    std::lock_guard<std::mutex> lock(g_symtab_critical);
    const Chains &chains = *s_chains.load(std::memory_order_relaxed);
    std::vector<int> lengths(chains.count);
    for (uint32_t i = 0; i < chains.count; i++) {
        for (DynSym *r = head_record(chains.heads[i].load(std::memory_order_relaxed)); r;
             r = r->next.load(std::memory_order_relaxed))
            lengths[i]++;
    }
    return lengths;
}

ChainStats gather_chain_stats(const std::vector<int> &lengths, long small, long large, long verbose)
{
    ChainStats st;
    for (size_t i = 0; i < lengths.size(); i++) {
        int len = lengths[i];
        if (verbose)
            cpost("sym_hash[%d] len:%d\n", (int)i, len);
        if (len == 0) {
            st.empty++;
            continue;
        }
        st.min = std::min(st.min, len);
        st.max = std::max(st.max, len);
        st.total += len;
        if (st.first < 0)
            st.first = (int)i;
        st.last = (int)i;
        if (len < small)
            st.small++;
        else if (len <= large)
            st.medium++;
        else
            st.large++;
    }
    return st;
}

} // namespace

void sym_hash_stats(long small, long large, long verbose)
{
    if (small == 0)
        small = 16;
    if (large == 0)
        large = 256;
    if (large < small)
        large = small + 1;
    if (!table_ready())
        return;
    cpost("____________SYS_HASH_STATS____________\n");
    std::vector<int> lengths = chain_lengths();
    ChainStats st = gather_chain_stats(lengths, small, large, verbose);
    const double chains = (double)lengths.size();
    cpost("____________SYS_HASH_STATS____________\n");
    cpost("total symbols:%d\n", st.total);
    cpost("min slot len:%d\n", st.min);
    cpost("max slot len:%d\n", st.max);
    cpost("average slot len:%f\n", st.total / chains);
    cpost("first non-empty slot:%d\n", st.first);
    cpost("last non-empty slot:%d\n", st.last);
    cpost("total empty slots:%d\n", st.empty);
    cpost("total small (<%d) slots:%d\n", (int)small, st.small);
    cpost("total medium (>%d,<%d) slots:%d\n", (int)small, (int)large, st.medium);
    cpost("total large (>%d) slots:%d\n", (int)large, st.large);
    cpost("percent: empty=%f; small=%f; medium=%f; large=%f\n", st.empty / chains,
          st.small / chains, st.medium / chains, st.large / chains);
}

long utils_usecontext(long on)
{
    return s_mess_context_inuse.exchange(on != 0) ? 1 : 0;
}

void utils_setcontext(long n)
{
    // Negative numbers wrap too, so the digits are always 000 to 999.
    s_mess_context.store((int)(((n % 1000) + 1000) % 1000));
}

t_symbol *symbol_unique(void)
{
    if (t_symbol *s = unique_pool_take())
        return s;
    long uid = _object_uid.fetch_add(1) + 1;
    long r = rerand() % 1000;
    if (r < 0)
        r += 1000;
    return gensym(unique_text(r, uid).text);
}

long symbol_is_unique(t_symbol *s)
{
    if (!s || !s->s_name || s->s_name[0] != 'u')
        return 0;
    for (int i = 1; i <= 9; i++) {
        if (s->s_name[i] < '0' || s->s_name[i] > '9')
            return 0;
    }
    return s->s_name[10] == '\0';
}

void symbol_unique_release(t_symbol *s)
{
    if (symbol_is_unique(s))
        unique_pool_give_back(s);
}

long symbolarray_sort(long count, t_symbol **syms)
{
    if (count <= 0)
        return 0;
    if (!syms)
        return -1;
    try {
        std::stable_sort(syms, syms + count, [](t_symbol *a, t_symbol *b) {
            return !compare_texts(b, a);   // a strictly before b
        });
    } catch (...) {
        return -1;
    }
    return 0;
}

long symbol_compare(void *a, void *b)
{
    return compare_texts(static_cast<t_symbol *>(a), static_cast<t_symbol *>(b));
}

long quickref_symcompare(void *a, void *b)
{
    return symbol_compare(a, b);
}
