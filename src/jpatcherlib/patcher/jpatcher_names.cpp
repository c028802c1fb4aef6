// Finding boxes and cords: box ids, scripting names, the logs of renamings
// and new boxes, monikers, patcher ids, and the indexes behind them. The
// box and cord lists stay the order of record: an index entry that is out
// of step with them (a box freed unseen, an id changed by hand) sends the
// look-up back to a walk of the list, so every answer is the one the walk
// gives, and building or pasting n boxes costs time linear in n.
#include "jpatcherlib/patcher/jpatcher_names.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_notify.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"

namespace {

std::atomic<long> s_next_patcher_number{1};

// An indexed box lives (boxes leave the index when they leave the patcher,
// and the index is emptied when the patcher starts freeing its lists); its
// id may have been changed behind the index's back. An id is a symbol or
// the text of one: a text names the symbol of that text.
bool same_id(t_symbol *a, t_symbol *b)
{
    return a == b;
}

bool same_id(t_symbol *a, std::string_view b)
{
    return a && a->s_name == b;
}

template <typename Id> t_jbox *walk_for_id(t_jpatcher *x, Id id)
{
    for (t_jbox *b : jpatcher_boxvector(x))
        if (same_id(b->b_id, id))
            return b;
    return nullptr;
}

template <typename Id> t_jbox *box_from_id(t_jpatcher *x, Id id)
{
    int entries = 0;
    t_symbol *filed = nullptr;
    t_jbox *b = x->p_index->ids.find(id, &entries, &filed);
    if (!entries)
        return nullptr;
    // One box of that id, still of the id it was filed under: the only one
    // a walk could find. Several, or one out of step: the walk decides which
    // comes first.
    if (b && b->b_patcher == x && b->b_id == filed)
        return b;
    return walk_for_id(x, id);
}

t_symbol *format_symbol(const char *prefix, long n)
{
    return gensym((prefix + std::to_string(n)).c_str());
}

// A cord joins these ports when both ends match exactly.
bool joins(const t_jpatchline *l, t_jbox *src, long outletnum, t_jbox *dst, long inletnum)
{
    return l->pl_box1 == src && l->pl_outletnum == outletnum && l->pl_box2 == dst && l->pl_inletnum == inletnum;
}

} // namespace

// ---- The id table.

uint64_t BoxIdTable::hash_of(std::string_view text)
{
    // Eight bytes at a time, mixed as they come: most ids are short.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
    const char *p = text.data();
    size_t n = text.size();
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t w;
        memcpy(&w, p, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    uint64_t tail = 0;
    for (size_t i = 0; i < n; i++)
        tail |= (uint64_t)(unsigned char)p[i] << (8 * i);
    // Ids differ in their last bytes: every bit is mixed into the low ones
    // the table takes.
    h ^= tail;
    h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDull;
    h = (h ^ (h >> 33)) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}

// Whether n entries fit that many cells: at most seven in eight are used,
// so that a document's boxes just past a power of two do not take twice the
// room (look-ups of filed boxes stop at their own cell).
static bool fits(size_t n, size_t cells)
{
    return n <= cells / 8 * 7;
}

// The cells for n entries: a power of two that they fit.
static size_t cells_for(size_t n)
{
    size_t cells = 16;
    while (!fits(n, cells))
        cells *= 2;
    return cells;
}

// Files the entry in the first free cell of its run; true when the run
// already holds a box of the same id.
bool BoxIdTable::place(const Cell &c)
{
    size_t mask = m_cells.size() - 1;
    size_t i = c.hash & mask;
    bool shared = false;
    for (; m_cells[i].id; i = (i + 1) & mask) {
        const Cell &other = m_cells[i];
        shared = shared || (other.box && other.hash == c.hash && !strcmp(other.id->s_name, c.id->s_name));
    }
    m_cells[i] = c;
    return shared;
}

// A new block of that many cells with the entries alone (no cells taken out).
void BoxIdTable::grow(size_t cells)
{
    std::vector<Cell> old(cells);
    old.swap(m_cells);
    m_shared = false;
    for (const Cell &c : old)
        if (c.id && c.box)
            m_shared = place(c) || m_shared;
    m_taken = m_count;
}

void BoxIdTable::reserve(size_t n)
{
    if (n && cells_for(n) > m_cells.size())
        grow(cells_for(n));
}

void BoxIdTable::insert(t_symbol *id, t_jbox *b)
{
    if (m_cells.empty() || !fits(m_taken + 1, m_cells.size()))
        grow(cells_for(2 * (m_count + 1)));
    m_shared = place({hash_of(id->s_name), id, b}) || m_shared;
    m_count++;
    m_taken++;
}

void BoxIdTable::erase(t_symbol *id, t_jbox *b)
{
    if (!m_count)
        return;
    size_t mask = m_cells.size() - 1;
    Cell *found = nullptr;
    for (size_t i = id ? hash_of(id->s_name) & mask : 0; id && m_cells[i].id && !found; i = (i + 1) & mask)
        if (m_cells[i].box == b)
            found = &m_cells[i];
    for (size_t i = 0; !found && i < m_cells.size(); i++)
        if (m_cells[i].box == b)
            found = &m_cells[i];
    if (!found)
        return;
    found->box = nullptr;
    if (--m_count == 0) {
        std::fill(m_cells.begin(), m_cells.end(), Cell{});
        m_taken = 0;
        m_shared = false;
    }
}

void BoxIdTable::clear()
{
    std::vector<Cell>().swap(m_cells);
    m_count = m_taken = 0;
    m_shared = false;
}

template <typename Id> t_jbox *BoxIdTable::find_any(Id id, uint64_t hash, int *entries, t_symbol **filed) const
{
    *entries = 0;
    *filed = nullptr;
    if (m_cells.empty())
        return nullptr;
    size_t mask = m_cells.size() - 1;
    t_jbox *found = nullptr;
    for (size_t i = hash & mask; m_cells[i].id; i = (i + 1) & mask) {
        const Cell &c = m_cells[i];
        if (!c.box || c.hash != hash || !same_id(c.id, id))
            continue;
        if (++*entries > 1)
            return nullptr;
        found = c.box;
        *filed = c.id;
        if (!m_shared)
            break;   // no id is filed twice: this is the only one
    }
    return found;
}

t_jbox *BoxIdTable::find(t_symbol *id, int *entries, t_symbol **filed) const
{
    return find_any(id, hash_of(id->s_name), entries, filed);
}

t_jbox *BoxIdTable::find(std::string_view id, int *entries, t_symbol **filed) const
{
    return find_any(id, hash_of(id), entries, filed);
}

// ---- The cord table.

size_t CordTable::home(const t_jbox *b) const
{
    return (size_t)(((uint64_t)(uintptr_t)b * 0x9E3779B97F4A7C15ull) >> m_shift);
}

void CordTable::rebuild(size_t cells)
{
    std::vector<Cell> old(cells);
    old.swap(m_cells);
    m_shift = 64 - __builtin_ctzll(cells);
    size_t mask = cells - 1;
    for (Cell &c : old) {
        if (!c.box)
            continue;
        size_t i = home(c.box);
        while (m_cells[i].box)
            i = (i + 1) & mask;
        m_cells[i] = std::move(c);
    }
}

void CordTable::reserve(size_t n)
{
    if (n && cells_for(n) > m_cells.size())
        rebuild(cells_for(n));
}

BoxCords &CordTable::at(t_jbox *b)
{
    if (BoxCords *filed = find(b))
        return *filed;
    if (!fits(m_count + 1, m_cells.size()))
        rebuild(cells_for(2 * (m_count + 1)));
    size_t mask = m_cells.size() - 1;
    size_t i = home(b);
    while (m_cells[i].box)
        i = (i + 1) & mask;
    m_cells[i].box = b;
    m_count++;
    return m_cells[i].cords;
}

size_t CordTable::cell_of(const t_jbox *b) const
{
    if (!m_count)
        return k_none;
    size_t mask = m_cells.size() - 1;
    for (size_t i = home(b); m_cells[i].box; i = (i + 1) & mask)
        if (m_cells[i].box == b)
            return i;
    return k_none;
}

BoxCords *CordTable::find(t_jbox *b)
{
    size_t i = cell_of(b);
    return i == k_none ? nullptr : &m_cells[i].cords;
}

// The cells after the one taken out move back into the gap while their own
// first cell lies at or before it, so that no run of cells is broken.
void CordTable::erase(t_jbox *b)
{
    size_t gap = cell_of(b);
    if (gap == k_none)
        return;
    size_t mask = m_cells.size() - 1;
    for (size_t j = (gap + 1) & mask; m_cells[j].box; j = (j + 1) & mask) {
        size_t k = home(m_cells[j].box);
        bool stays = gap < j ? (k > gap && k <= j) : (k > gap || k <= j);
        if (stays)
            continue;
        m_cells[gap] = std::move(m_cells[j]);
        gap = j;
    }
    m_cells[gap] = Cell{};
    m_count--;
}

void CordTable::clear()
{
    std::vector<Cell>().swap(m_cells);
    m_shift = 64;
    m_count = 0;
}

// ---- Index upkeep.

void jpatcher_index_reserve(t_jpatcher *x, size_t boxes, size_t cords)
{
    JPatcherIndex *index = x->p_index;
    if (!index)
        return;
    // Every cord is listed under its boxes: at most one entry per end.
    size_t ends = std::min(boxes + index->ids.size(), 2 * cords + index->cords.size());
    try {
        index->ids.reserve(index->ids.size() + boxes);
        index->cords.reserve(ends);
    } catch (const std::bad_alloc &) {
        // The tables grow as boxes come instead.
    }
}

void jpatcher_index_addbox(t_jpatcher *x, t_jbox *b)
{
    if (x->p_index && b->b_id)
        x->p_index->ids.insert(b->b_id, b);
}

void jpatcher_index_removebox(t_jpatcher *x, t_jbox *b)
{
    if (x->p_index)
        x->p_index->ids.erase(b->b_id, b);
}

// A cord is listed under each of its boxes (once for a cord from a box to
// itself); its serial, given when it is first linked, keeps the cord list's
// order, newest first.
void jpatcher_index_addcord(t_jpatcher *x, t_jpatchline *l)
{
    JPatcherIndex *index = x->p_index;
    if (!index || l->pl_indexed)
        return;
    if (!l->pl_serial)
        l->pl_serial = ++index->cordserial;
    if (l->pl_box1)
        index->cords.at(l->pl_box1).add(l);
    if (l->pl_box2 && l->pl_box2 != l->pl_box1)
        index->cords.at(l->pl_box2).add(l);
    l->pl_indexed = 1;
}

void jpatcher_index_removecord(t_jpatcher *x, t_jpatchline *l)
{
    JPatcherIndex *index = x->p_index;
    if (!index || !l->pl_indexed)
        return;
    for (t_jbox *end : {l->pl_box1, l->pl_box2}) {
        BoxCords *cords = end ? index->cords.find(end) : nullptr;
        if (!cords)
            continue;
        cords->remove(l);
        if (cords->empty())
            index->cords.erase(end);
    }
    l->pl_indexed = 0;
}

std::vector<t_jpatchline *> jpatcher_cordsofbox(t_jpatcher *x, t_jbox *b)
{
    std::vector<t_jpatchline *> out;
    if (!x || !x->p_index || !x->p_lines)
        return out;
    BoxCords *cords = x->p_index->cords.find(b);
    if (!cords)
        return out;
    out = cords->list();
    // The cord list is newest first: by serial, highest first.
    std::sort(out.begin(), out.end(), [](t_jpatchline *a, t_jpatchline *c) { return a->pl_serial > c->pl_serial; });
    return out;
}

// ---- Ids.

t_symbol *jpatcher_newobjid(t_jpatcher *x)
{
    if (!x)
        return nullptr;
    for (;;) {
        t_symbol *id = format_symbol("obj-", x->p_boxidcounter++);
        if (!jpatcher_getboxfromid(x, id))
            return id;
    }
}

t_jbox *jpatcher_getboxfromid(t_jpatcher *x, t_symbol *id)
{
    if (!x || !id || !x->p_index)
        return nullptr;
    return box_from_id(x, id);
}

t_jbox *jpatcher_getboxfromidtext(t_jpatcher *x, std::string_view id)
{
    if (!x || !x->p_index)
        return nullptr;
    return box_from_id(x, id);
}

t_symbol *jpatcher_newpatcherid(void)
{
    return format_symbol("pat-", jpatcher_newpatchernumber());
}

long jpatcher_newpatchernumber(void)
{
    return s_next_patcher_number.fetch_add(1);
}

// ---- Scripting names.

void jpatcher_names_store(t_jpatcher *x, t_symbol *name, t_jbox *b)
{
    if (x->p_index)
        x->p_index->names[name->s_name] = {name, b};
}

void jpatcher_names_remove(t_jpatcher *x, t_symbol *name)
{
    if (!x->p_index || !x->p_index->names.erase(name->s_name))
        return;
    // A freed "base[n]" lowers the mark below which every number is taken.
    std::string base;
    long n = 0;
    if (!jpatcher_name_split(name->s_name, &base, &n))
        return;
    auto hint = x->p_index->namehints.find(base);
    if (hint != x->p_index->namehints.end() && n < hint->second)
        hint->second = n;
}

bool jpatcher_name_split(const std::string &name, std::string *base, long *n)
{
    if (name.size() < 3 || name.back() != ']')
        return false;
    size_t open = name.rfind('[');
    if (open == std::string::npos || open + 2 >= name.size())
        return false;
    std::string digits = name.substr(open + 1, name.size() - open - 2);
    if (digits[0] < '1' || digits[0] > '9' || digits.size() > 18)
        return false;
    for (char c : digits)
        if (c < '0' || c > '9')
            return false;
    *base = name.substr(0, open);
    *n = std::stol(digits);
    return true;
}

// The candidates base[1], base[2]... in order; every one below the mark is
// taken, so the search starts there. A box that already bears one of the
// taken names ends the search at its own name.
t_symbol *jpatcher_name_firstfree(t_jpatcher *x, const std::string &base, t_jbox *self, bool *own)
{
    *own = false;
    long &mark = x->p_index->namehints.try_emplace(base, 1).first->second;
    if (self && self->b_varname) {
        std::string selfbase;
        long selfn = 0;
        if (jpatcher_name_split(self->b_varname->s_name, &selfbase, &selfn) && selfbase == base && selfn < mark &&
            jpatcher_getnamedbox(x, self->b_varname) == self) {
            *own = true;
            return self->b_varname;
        }
    }
    std::string candidate;
    for (long n = mark;; n++) {
        candidate = base + "[" + std::to_string(n) + "]";
        auto found = x->p_index->names.find(candidate);
        t_jbox *holder = found == x->p_index->names.end() ? nullptr : found->second.second;
        if (holder && holder == self) {
            *own = true;
            return found->second.first;
        }
        if (!holder) {
            mark = n;
            return gensym(candidate.c_str());
        }
    }
}

t_jbox *jpatcher_getnamedbox(t_jpatcher *x, t_symbol *name)
{
    return name ? jpatcher_getnamedboxtext(x, name->s_name) : nullptr;
}

t_jbox *jpatcher_getnamedboxtext(t_jpatcher *x, std::string_view name)
{
    if (!x || !x->p_index)
        return nullptr;
    auto found = x->p_index->names.find(name);
    return found == x->p_index->names.end() ? nullptr : found->second.second;
}

t_symbol *jpatcher_uniqueboxname(t_jpatcher *x, t_symbol *name)
{
    if (!x || !name || !jpatcher_getnamedbox(x, name))
        return name;
    bool own = false;
    return jpatcher_name_firstfree(x, name->s_name, nullptr, &own);
}

void jpatcher_forceboxname(t_jpatcher *x, t_jbox *b, t_symbol *name)
{
    if (!x || !b || !name)
        return;
    t_jbox *holder = jpatcher_getnamedbox(x, name);
    if (holder && holder != b)
        object_attr_setsym(holder, ps_varname, JSYM(""));
    object_attr_setsym(b, ps_varname, name);
}

void jpatcher_deleteboxname(t_jpatcher *, t_jbox *b)
{
    if (b)
        object_attr_setsym(b, ps_varname, JSYM(""));
}

t_jbox *jpatcher_getjboxfromobj(t_jpatcher *, t_object *o)
{
    t_object *box = nullptr;
    if (!o || object_obex_lookup(o, JSYM("#B"), &box) != ERR_NONE)
        return nullptr;
    return (t_jbox *)box;
}

t_err jpatcher_getboxnames(t_jpatcher *x, long *count, t_symbol ***names)
{
    if (!count || !names)
        return ERR_GENERIC;
    *count = 0;
    *names = nullptr;
    if (!x || !x->p_index || x->p_index->names.empty())
        return ERR_NONE;
    long n = (long)x->p_index->names.size();
    *names = (t_symbol **)sysmem_newptr(n * (long)sizeof(t_symbol *));
    if (!*names)
        return ERR_OUT_OF_MEM;
    for (auto &entry : x->p_index->names)
        (*names)[(*count)++] = entry.second.first;
    return ERR_NONE;
}

// ---- Logs.

t_err jpatcher_beginlognamechanges(t_jpatcher *x)
{
    if (x && !x->p_namechanges)
        x->p_namechanges = dictionary_new();
    return ERR_NONE;
}

void jpatcher_appendnamechange(t_jpatcher *x, t_symbol *oldname, t_symbol *newname)
{
    if (x && x->p_namechanges && oldname && newname)
        dictionary_appendsym(x->p_namechanges, oldname, newname);
}

t_symbol *jpatcher_getnamechange(t_jpatcher *x, t_symbol *s)
{
    t_symbol *changed = nullptr;
    if (x && x->p_namechanges && s && dictionary_getsym(x->p_namechanges, s, &changed) == ERR_NONE && changed)
        return changed;
    return s;
}

t_err jpatcher_endlognamechanges(t_jpatcher *x)
{
    if (x && x->p_namechanges) {
        object_free(x->p_namechanges);
        x->p_namechanges = nullptr;
    }
    return ERR_NONE;
}

t_err jpatcher_beginlognewobjects(t_jpatcher *x)
{
    if (x && !x->p_newobjects) {
        x->p_newobjects = linklist_new();
        if (x->p_newobjects)
            linklist_flags(x->p_newobjects, ITEMFLAG_KEEP);
    }
    return ERR_NONE;
}

void jpatcher_appendnewobject(t_jpatcher *x, t_jbox *b)
{
    if (!x || !x->p_newobjects || !b)
        return;
    void *last = nullptr;
    linklist_last(x->p_newobjects, &last);
    if (last != b)
        linklist_append(x->p_newobjects, b);
}

t_err jpatcher_getnewobjects(t_jpatcher *x, long *count, t_atom **boxes)
{
    if (count)
        *count = 0;
    if (boxes)
        *boxes = nullptr;
    if (!x || !count || !boxes || !x->p_newobjects)
        return ERR_GENERIC;
    long n = linklist_getsize(x->p_newobjects);
    if (n <= 0 || !(*boxes = (t_atom *)sysmem_newptr(n * (long)sizeof(t_atom))))
        return ERR_GENERIC;
    // One walk over the log, not one per index: the log of a large paste
    // holds thousands of boxes.
    std::vector<void *> items((size_t)n);
    n = linklist_makearray(x->p_newobjects, items.data(), n);
    for (long i = 0; i < n; i++)
        atom_setobj(*boxes + i, items[(size_t)i]);
    *count = n;
    return ERR_NONE;
}

long jpatcher_getnewobjectssize(t_jpatcher *x)
{
    return x && x->p_newobjects ? linklist_getsize(x->p_newobjects) : 0;
}

void jpatcher_endlognewobjects(t_jpatcher *x)
{
    if (x && x->p_newobjects) {
        object_free(x->p_newobjects);
        x->p_newobjects = nullptr;
    }
}

// ---- Monikers and box atoms.

t_dictionary *jpatcher_monikerforobject(t_jpatcher *x, t_object *o)
{
    if (!x || !o)
        return nullptr;
    t_dictionary *d = nullptr;
    if (object_classname(o) == ps_jpatchline) {
        auto *l = (t_jpatchline *)o;
        if (!(d = dictionary_new()))
            return nullptr;
        dictionary_appendsym(d, JSYM("type"), ps_jpatchline);
        dictionary_appendsym(d, ps_box1, l->pl_box1 ? l->pl_box1->b_id : JSYM(""));
        dictionary_appendlong(d, ps_outletnum, l->pl_outletnum);
        dictionary_appendsym(d, ps_box2, l->pl_box2 ? l->pl_box2->b_id : JSYM(""));
        dictionary_appendlong(d, ps_inletnum, l->pl_inletnum);
    } else {
        t_jbox *box = jpatcher_getjboxfromobj(x, o);
        if (!box)
            return nullptr;
        if (!(d = dictionary_new()))
            return nullptr;
        dictionary_appendsym(d, JSYM("type"), JSYM("jbox"));
        dictionary_appendsym(d, ps_id, box->b_id);
        if (box != (t_jbox *)o)
            dictionary_appendlong(d, JSYM("isfirstin"), 1);
    }
    dictionary_readonly(d, 1);
    return d;
}

t_object *jpatcher_objectformoniker(t_jpatcher *x, t_object *moniker)
{
    if (!x || !moniker)
        return nullptr;
    if (object_classname(moniker) != JSYM("dictionary"))
        return moniker;
    auto *d = (t_dictionary *)moniker;
    t_symbol *type = nullptr;
    dictionary_getsym(d, JSYM("type"), &type);
    if (type == JSYM("jbox")) {
        t_symbol *id = nullptr;
        dictionary_getsym(d, ps_id, &id);
        t_jbox *box = jpatcher_getboxfromid(x, id);
        t_atom_long firstin = 0;
        dictionary_getlong(d, JSYM("isfirstin"), &firstin);
        return box && firstin ? jbox_getobject(box) : (t_object *)box;
    }
    if (type == ps_jpatchline) {
        t_symbol *box1 = nullptr, *box2 = nullptr;
        t_atom_long outletnum = 0, inletnum = 0;
        dictionary_getsym(d, ps_box1, &box1);
        dictionary_getsym(d, ps_box2, &box2);
        dictionary_getlong(d, ps_outletnum, &outletnum);
        dictionary_getlong(d, ps_inletnum, &inletnum);
        return (t_object *)jpatcher_getpatchline(x, jpatcher_getboxfromid(x, box1), outletnum,
                                                 jpatcher_getboxfromid(x, box2), inletnum);
    }
    return nullptr;
}

t_object *jpatcher_boxfromatom(t_jpatcher *x, const t_atom *a)
{
    if (!x || !a)
        return nullptr;
    if (a->a_type == ATOMTYPE_SYMBOL)
        return (t_object *)jpatcher_getboxfromid(x, a->a_w.w_sym);
    if (a->a_type == ATOMTYPE_OBJECT)
        return jpatcher_objectformoniker(x, a->a_w.w_obj);
    return nullptr;
}

t_jpatchline *jpatcher_getpatchline(t_jpatcher *x, t_jbox *src, long outletnum, t_jbox *dst, long inletnum)
{
    if (!x || !x->p_lines)
        return nullptr;
    if (!src && !dst) {
        for (t_jpatchline *l : jpatcher_linevector(x))
            if (joins(l, src, outletnum, dst, inletnum))
                return l;
        return nullptr;
    }
    for (t_jpatchline *l : jpatcher_cordsofbox(x, src ? src : dst))
        if (joins(l, src, outletnum, dst, inletnum))
            return l;
    return nullptr;
}

t_jpatchline *jpatcher_linefromobjects(t_jpatcher *x, t_object *src, t_object *dst, long outletnum, long inletnum)
{
    if (!x || !src || !dst)
        return nullptr;
    return jpatcher_getpatchline(x, jpatcher_getjboxfromobj(x, src), outletnum, jpatcher_getjboxfromobj(x, dst),
                                 inletnum);
}
