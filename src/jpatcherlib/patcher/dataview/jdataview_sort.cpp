// Sorting a table model by a column (the client's comparison, numeric values
// in single precision, or texts) and the type-ahead search over a sorted
// cache of the search column's texts. Main thread; sorts never nest.
#include "jpatcherlib/patcher/dataview/jdataview_internal.h"
#include "jpatcherlib/patcher/dataview/indexmap_internal.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include <string>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"

namespace {

// The sort context: filled at the start of each sort, read by the comparisons.
t_privatesortrec s_sortrec;

// One entry of the type-ahead cache.
struct t_ncentry {
    // Texts that agree in their first 31 characters are the same to the search.
    char text[32];   // the first 31 characters, upper-cased
    void *row;
};

// The rows' keys, each asked of the client once, in position order: the
// comparisons then read keys, as they would read the same answers anew.
using t_getvaluefn = void *(*)(t_object *, t_symbol *, void *, long *, t_atom *);
using t_gettextfn = void *(*)(t_object *, t_symbol *, void *, char *, long);

// Key i belongs to the row at position i, so the rows must not move between this call and the sort
// that uses the keys. Without a client, or when it has no such method, all keys stay 0.
std::vector<float> numeric_keys(t_jdataview *dv, t_symbol *colname)
{
    long n = indexmap_getsize(dv->rows);
    std::vector<float> keys((size_t)n, 0.0f);
    auto fn = dv->client ? (t_getvaluefn)zgetfn(dv->client, jdv_syms().getcellvalue) : nullptr;
    for (long i = 0; fn && i < n; i++) {
        t_atom a;
        // Preset anew for each row: a row the client gives no value for sorts as 0, not by the
        // value of the row before it.
        atom_setfloat(&a, 0.0);
        long count = 1;
        fn(dv->client, colname, indexmap_datafromindex(dv->rows, i), &count, &a);
        // Single precision merges large neighbours: 16777216 and 16777217 become the same key.
        keys[(size_t)i] = (float)atom_getfloat(&a);
    }
    return keys;
}

std::vector<std::string> text_keys(t_jdataview *dv, t_symbol *colname)
{
    long n = indexmap_getsize(dv->rows);
    std::vector<std::string> keys((size_t)n);
    auto fn = dv->client ? (t_gettextfn)zgetfn(dv->client, jdv_syms().getcelltext) : nullptr;
    char text[512];
    for (long i = 0; fn && i < n; i++) {
        text[0] = 0;
        fn(dv->client, colname, indexmap_datafromindex(dv->rows, i), text, sizeof text);
        // Ends the text even if the client filled the whole buffer; keys hold at most 511
        // characters.
        text[sizeof text - 1] = 0;
        keys[(size_t)i] = text;
    }
    return keys;
}

// Equal texts keep their order in both directions.
long compare_text(void *a, void *b)
{
    const char *ta = ((std::string *)a)->c_str();
    const char *tb = ((std::string *)b)->c_str();
    int r = s_sortrec.p_col->casesensitive ? strcmp(ta, tb) : strcasecmp(ta, tb);
    // Answers whether a may stand before b. Forward, "apple" before "pear" gives 1, backward 0;
    // equal texts give 1 both ways. Column and direction come from s_sortrec, which must be filled
    // before the sort starts.
    return s_sortrec.p_fwd ? r <= 0 : r >= 0;
}

template <typename T> void sort_by_keys(t_jdataview *dv, std::vector<T> keys, t_lltest cmp)
{
    // The sort sees only these pointers into keys, so keys must neither grow nor go away until it
    // returns.
    std::vector<void *> pointers(keys.size());
    for (size_t i = 0; i < keys.size(); i++)
        pointers[i] = &keys[i];
    indexmap_sort_keyed(dv->rows, pointers.data(), cmp);
}

long compare_cache(void *a, void *b)
{
    return strcasecmp(((t_ncentry *)a)->text, ((t_ncentry *)b)->text) <= 0;
}

} // namespace

void jdataview_sort(t_jdataview *dv, t_symbol *colname, long fwd)
{
    t_jcolumn *c = jdataview_getnamedcolumn(dv, colname);
    // An unknown or unsortable column leaves the rows and the stored direction as they were.
    if (!c || !c->sortable)
        return;
    s_sortrec = {c, (char)(fwd != 0), dv->client, dv};
    if (c->customsort) {
        auto cmp = dv->client ? (t_lltest)zgetfn(dv->client, c->customsort) : nullptr;
        if (cmp) {
            // The client gets the sort record before any rows are compared. It is the shared
            // static one, so its contents hold only until the next sort.
            object_method(dv->client, jdv_syms().sortdata, colname, &s_sortrec);
            // With overridesort the client gets the message alone and the row order is not touched
            // here.
            if (!c->overridesort)
                indexmap_sort(dv->rows, cmp);
        }
    } else {
        // The temporary vector lives until the end of the full expression, so its data stays valid
        // for the whole sort.
        if (c->numeric)
            indexmap_sort_floats(dv->rows, numeric_keys(dv, colname).data(), fwd);
        else
            sort_by_keys(dv, text_keys(dv, colname), compare_text);
    }
    c->sortdirection = fwd ? 1 : 0;
}

void jdataview_sortcolumn(t_jdataview *dv, t_symbol *colname, long fwd)
{
    t_jcolumn *c = jdataview_getnamedcolumn(dv, colname);
    if (!c)
        return;
    // Unlike jdataview_sort this moves no rows itself: it records the direction, then hands the
    // column to the views, which can already read the new direction.
    c->sortdirection = fwd ? 1 : 0;
    jdataview_notifycomponents(dv, jdv_syms().sortcolumn, c);
}

void jdataview_resort(t_jdataview *dv)
{
    jdataview_notifycomponents(dv, jdv_syms().resort, nullptr);
}

long jdataview_getsortcolumn(t_jdataview *dv)
{
    t_jdv_view *v = jdv_firstview(dv);
    // The first view answers for the model; 0 when there is no view or its table lacks the entry.
    return v && v->ops->sortcolumnid ? v->ops->sortcolumnid(v) : 0;
}

// ---- Type-ahead

void jdv_navcache_free(t_jdataview *dv)
{
    if (!dv->navcache)
        return;
    object_free(dv->navcache);
    dv->navcache = nullptr;
}

namespace {

void navcache_build(t_jdataview *dv)
{
    long n = jdataview_getnumrows(dv);
    // The cache stays null for an empty table. The search reads the head and tail unchecked and
    // relies on a cache that exists having at least one entry.
    if (n == 0)
        return;
    dv->navcache = linklist_new();
    // The entries are plain memory from sysmem_newptrclear, not objects, and the list has to free
    // them as such.
    linklist_flags(dv->navcache, ITEMFLAG_MEMORY);
    char text[512];
    for (long i = 0; i < n; i++) {
        void *row = jdataview_id2row(dv, i);
        jdataview_getcelltext(dv, dv->searchcolumn->name, row, text, sizeof text);
        auto *e = (t_ncentry *)sysmem_newptrclear(sizeof(t_ncentry));
        // At most 31 characters are copied into the zeroed entry, so the text is always
        // terminated.
        for (size_t k = 0; k < sizeof e->text - 1 && text[k]; k++)
            e->text[k] = (char)toupper((unsigned char)text[k]);
        e->row = row;
        linklist_append(dv->navcache, e);
    }
    linklist_sort(dv->navcache, compare_cache);
}

// The row whose cached text best matches the upper-cased key, or null.
void *navcache_search(t_jdataview *dv, const signed char *key)
{
    // Walks the sorted list and keeps the entry sharing the longest prefix with the key. With
    // APPLE, BANANA, BAR and key "BAR": APPLE shares nothing, BANANA becomes best with length 2,
    // BAR then takes over with length 3.
    t_llelem *head = dv->navcache->l_head;
    t_ncentry *best = nullptr;
    long bestlen = 0;
    signed char prevfirst = 0;
    for (t_llelem *el = head; el; el = el->l_next) {
        auto *e = (t_ncentry *)el->l_item;
        auto *text = (const signed char *)e->text;
        for (long j = 0; key[j]; j++) {
            if (key[j] == text[j]) {
                // Only a longer prefix replaces the best, so the first of several equal matches
                // wins.
                if (j >= bestlen) {
                    best = e;
                    bestlen = j + 1;
                }
                continue;
            }
            // In sorted order, an entry that departs from the key earlier than the best one did
            // means the close matches are past. With key "BAR", BAR is returned as soon as BAT
            // differs at its third letter.
            if (j < bestlen && best && best != e)
                return best->row;
            break;
        }
        // No entry shares the first letter so far, but it falls between two neighbours: with texts
        // in A and D, key "C" picks the first D. Length 0 lets a real match still replace it.
        if (el != head && !best && prevfirst <= key[0] && key[0] <= text[0]) {
            best = e;
            bestlen = 0;
        }
        prevfirst = text[0];
    }
    if (best)
        return best->row;
    auto first = (signed char)((t_ncentry *)head->l_item)->text[0];
    auto last = (signed char)((t_ncentry *)dv->navcache->l_tail->l_item)->text[0];
    // A key before the first text or after the last goes to that end of the list.
    if (key[0] <= first)
        return ((t_ncentry *)head->l_item)->row;
    if (key[0] >= last)
        return ((t_ncentry *)dv->navcache->l_tail->l_item)->row;
    return nullptr;
}

} // namespace

long jdataview_keynavigate(t_jdataview *dv, char *key)
{
    if (!dv->searchcolumn)
        return 0;
    // An empty key drops the cache, so the next search reads the texts afresh. Until then a cache
    // once built is used as it is, with the row pointers it holds.
    if (!key || !key[0]) {
        jdv_navcache_free(dv);
        return 0;
    }
    if (!dv->navcache)
        navcache_build(dv);
    if (!dv->navcache)
        return 0;
    // Zero-filled and given at most 75 characters, so the key is always terminated. Upper case
    // matches the cached texts.
    char upper[76] = {};
    for (size_t k = 0; k < sizeof upper - 1 && key[k]; k++)
        upper[k] = (char)toupper((unsigned char)key[k]);
    void *row = navcache_search(dv, (const signed char *)upper);
    if (row) {
        jdataview_forcecellvisible(dv, dv->searchcolumn->name, row);
        jdataview_selectcell(dv, dv->searchcolumn->name, row);
    }
    // The result is 0 whether or not a row was found.
    return 0;
}
