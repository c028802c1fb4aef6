// Orderings of boxes (stacking order, left edge, top edge) and the canonical
// order of a patcher dictionary, which makes two saves of the same patcher
// comparable text. All sorts are stable merge sorts over a temporary list.
#include "jpatcherlib/patcher/access/jpatcher_query.h"

#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/object.h"
#include "jpatcherlib/patcher/file/jpatcher_marks.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_syms.h"

namespace {

// Sorts the pointers with the list's merge sort.
void merge_sort(std::vector<void *> &items, t_lltest cmp)
{
    // With fewer than two items there is no order to find, so the vector is returned as it came.
    if (items.size() < 2)
        return;
    t_linklist *list = linklist_new();
    // Without a list the items stay unsorted but complete, so callers can still write all of them
    // back.
    if (!list)
        return;
    for (void *item : items)
        linklist_append(list, item);
    // A nonzero result from cmp keeps its first argument ahead, so each comparison used here must
    // be nonzero on a tie if equal items are to keep their order.
    linklist_sort(list, cmp);
    linklist_makearray(list, items.data(), (long)items.size());
    // Chucking releases the list but not its items: they are boxes, symbols or dictionaries that
    // belong to someone else, and a plain free would destroy them.
    linklist_chuck(list);
}

// Reads the box's fields directly. Any symbol other than ps_presentation_rect selects the patching
// rectangle.
double edge(void *box, t_symbol *which, bool vertical)
{
    const t_jbox *b = (const t_jbox *)box;
    const t_rect &r = which == ps_presentation_rect ? b->b_presentation_rect : b->b_patching_rect;
    return vertical ? r.y : r.x;
}

// ---- The canonical dictionary order.

t_dictionary *inner_dictionary(t_dictionary *d, t_symbol *key)
{
    // One null result covers a null dictionary, a missing entry and an entry of another type, so
    // callers can nest lookups and test once. The dictionary returned still belongs to d.
    t_object *inner = nullptr;
    return d && dictionary_getdictionary(d, key, &inner) == ERR_NONE ? (t_dictionary *)inner : nullptr;
}

// Null for any atom that is not a symbol, which makes cord_end treat a cord with a numeric box id
// as incomplete.
const char *text_of(const t_atom *a)
{
    t_symbol *s = a && a->a_type == ATOMTYPE_SYMBOL ? a->a_w.w_sym : nullptr;
    return s ? s->s_name : nullptr;
}

const char *box_id_of(void *element)
{
    t_dictionary *box = inner_dictionary((t_dictionary *)element, ps_box);
    t_symbol *id = nullptr;
    // The fallback is a literal and not null because jpatcher_string_cmpfn dereferences both
    // arguments at once.
    return box && dictionary_getsym(box, ps_id, &id) == ERR_NONE && id ? id->s_name : "";
}

long cmpfn_id(void *a, void *b)
{
    // Equal ids give nonzero, so two such boxes keep their present order.
    return jpatcher_string_cmpfn(box_id_of(a), box_id_of(b)) <= 0;
}

// One end of a cord: its box id and port, or false when it has none.
bool cord_end(void *element, t_symbol *key, const char **id, long *port)
{
    t_dictionary *line = inner_dictionary((t_dictionary *)element, JSYM("patchline"));
    long ac = 0;
    t_atom *av = nullptr;
    // The entry must hold the box id first and the port second. The outputs are written only on
    // success, so a caller must not read them after false.
    if (!line || dictionary_getatoms(line, key, &ac, &av) != ERR_NONE || ac < 2 || !text_of(av))
        return false;
    *id = text_of(av);
    *port = (long)atom_getlong(av + 1);
    return true;
}

// a stays ahead unless both cords are whole and b's ends come first.
long cmpfn_line(void *a, void *b)
{
    const char *sa, *da, *sb, *db;
    long oa, ia, ob, ib;
    if (!cord_end(a, JSYM("source"), &sa, &oa) || !cord_end(a, JSYM("destination"), &da, &ia) ||
        !cord_end(b, JSYM("source"), &sb, &ob) || !cord_end(b, JSYM("destination"), &db, &ib))
        return 1;
    // Both box ids are compared before either port, so cords that join the same two boxes end up
    // side by side.
    if (long c = jpatcher_string_cmpfn(sa, sb))
        return c < 0;
    if (long c = jpatcher_string_cmpfn(da, db))
        return c < 0;
    // Ports run downwards, unlike the ids: of two cords between the same boxes, the one from
    // outlet 2 precedes the one from outlet 0. Inlets follow the same rule when the outlets match.
    if (oa != ob)
        return oa > ob;
    return ia >= ib;
}

// The items here are key symbols, not dictionaries, and are compared by name.
long cmpfn_keys(void *a, void *b)
{
    return jpatcher_string_cmpfn(((t_symbol *)a)->s_name, ((t_symbol *)b)->s_name) <= 0;
}

// Re-adds every entry in key order: an entry added again goes last.
void sort_entries_bykey(t_dictionary *d)
{
    long n = 0;
    t_symbol **keys = nullptr;
    if (!d || dictionary_getkeys_ordered(d, &n, &keys) != ERR_NONE || n < 2) {
        // A single entry needs no sorting, but the key array obtained for it still has to be
        // released.
        dictionary_freekeys(d, n, keys);
        return;
    }
    // The key pointers are copied before the array is freed; the symbols themselves are interned
    // and outlive it.
    std::vector<void *> order(keys, keys + n);
    dictionary_freekeys(d, n, keys);
    merge_sort(order, cmpfn_keys);
    for (void *k : order) {
        t_atom value;
        // An entry whose value can't be read is left in place, since removing it would lose it.
        if (dictionary_getatom(d, (t_symbol *)k, &value) != ERR_NONE)
            continue;
        // Chucking takes the entry out without freeing its value, so a nested dictionary or array
        // can go straight back in. Keys b, a, c sort to a, b, c, and the entries pass through b c
        // a, then c a b, to a b c.
        dictionary_chuckentry(d, (t_symbol *)k);
        dictionary_appendatom(d, (t_symbol *)k, &value);
    }
}

// Sorts the elements of an array entry of the patcher, then the entries of
// each element's inner dictionary (nested patchers first).
void sort_elements(t_dictionary *patcher, t_symbol *key, t_symbol *inner, t_lltest cmp)
{
    t_object *array = nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatomarray(patcher, key, &array) != ERR_NONE ||
        atomarray_getatoms((t_atomarray *)array, &ac, &av) != ERR_NONE)
        return;
    std::vector<void *> elements;
    for (long i = 0; i < ac; i++)
        if (av[i].a_type == ATOMTYPE_OBJECT && object_classname(av[i].a_w.w_obj) == JSYM("dictionary"))
            elements.push_back(av[i].a_w.w_obj);
    // All or nothing: the write-back below indexes elements up to ac, so three atoms of which one
    // is a number would give two elements and an overrun.
    if ((long)elements.size() != ac)
        return;   // not a list of dictionaries: left as it is
    merge_sort(elements, cmp);
    // The same pointers return to the array's own atoms in a new order, so nothing changes owner.
    for (long i = 0; i < ac; i++)
        atom_setobj(av + i, elements[(size_t)i]);
    for (void *element : elements) {
        t_dictionary *d = inner_dictionary((t_dictionary *)element, inner);
        // A box dictionary with a "patcher" entry has the shape jpatcher_sortdictionary expects,
        // so nesting of any depth is handled by recursion.
        if (d && inner == ps_box && dictionary_hasentry(d, ps_patcher))
            jpatcher_sortdictionary(d);
        sort_entries_bykey(d);
    }
}

}  // namespace

long jpatcher_string_cmpfn(const char *a, const char *b)
{
    for (;; a++, b++) {
        auto ca = (signed char)*a, cb = (signed char)*b;
        // The end of a text is tested before subtracting because bytes above 127 are negative
        // here. For an empty a and a b starting with byte 0xC3 (-61), ca - cb would be 61 and put
        // the shorter text last; the test gives -1.
        if (ca != cb)
            return !ca ? -1 : !cb ? 1 : ca - cb;
        if (!ca)
            return 0;
    }
}

void jpatcher_sortdictionary(t_dictionary *d)
{
    t_dictionary *patcher = inner_dictionary(d, ps_patcher);
    if (!patcher)
        return;
    // Only the two arrays are ordered; the patcher's other entries keep their places. Cords are
    // compared by id text and not by box position, so neither call depends on the other.
    sort_elements(patcher, JSYM("boxes"), ps_box, cmpfn_id);
    sort_elements(patcher, JSYM("lines"), JSYM("patchline"), cmpfn_line);
}

// ---- Box orderings.

void jpatcher_sortboxes_byzorder(t_jpatcher *p, long frontfirst, long count, t_atom *boxes)
{
    // This return must stay above the push, which has to be matched by the pop at the end.
    if (!p || !boxes || count <= 1)
        return;
    jpatcher_box_pushtemp(p);
    jpatcher_box_cleartemp(p);
    // All the boxes are marked before the first write, because put overwrites the very array they
    // are read from.
    jpatcher_box_marktemp(p, count, boxes);
    // This vector is taken as running from back to front. If it holds A, B, C and the caller
    // passes A and C, front first gives C, A and otherwise A, C.
    std::vector<t_jbox *> all = jpatcher_boxvector(p);
    long written = 0;
    auto put = [&](t_jbox *b) {
        if (written < count && jpatcher_box_checktemp(p, b))
            atom_setobj(boxes + written++, b);
    };
    if (frontfirst)
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            put(*it);
    else
        for (t_jbox *b : all)
            put(b);
    jpatcher_box_poptemp(p);
}

void jpatcher_sortboxes(t_jpatcher *, long count, t_atom *boxes, long (*cmp)(void *a, void *b))
{
    if (!boxes || !cmp || count < 2)
        return;
    std::vector<void *> objects;
    std::vector<t_atom> rest;   // atoms without an object go after the sorted boxes
    for (long i = 0; i < count; i++) {
        if (void *o = atom_getobj(boxes + i))
            objects.push_back(o);
        else
            rest.push_back(boxes[i]);
    }
    merge_sort(objects, cmp);
    // The two groups together hold count atoms, so every slot is rewritten.
    long i = 0;
    for (void *o : objects)
        atom_setobj(boxes + i++, o);
    for (const t_atom &a : rest)
        boxes[i++] = a;
}

// The comparison takes no extra argument, so each mix of rectangle, axis and direction needs its
// own function. Equal left edges give nonzero and keep their order.
long jbox_cmpfn_patching_rect_leftright(void *a, void *b)
{
    return edge(a, ps_patching_rect, false) <= edge(b, ps_patching_rect, false);
}

long jbox_cmpfn_patching_rect_rightleft(void *a, void *b)
{
    return edge(a, ps_patching_rect, false) > edge(b, ps_patching_rect, false);
}

long jbox_cmpfn_presentation_rect_leftright(void *a, void *b)
{
    return edge(a, ps_presentation_rect, false) <= edge(b, ps_presentation_rect, false);
}

long jbox_cmpfn_presentation_rect_rightleft(void *a, void *b)
{
    return edge(a, ps_presentation_rect, false) > edge(b, ps_presentation_rect, false);
}

// A smaller y is nearer the top, so top to bottom is ascending y.
long jbox_cmpfn_patching_rect_topbottom(void *a, void *b)
{
    return edge(a, ps_patching_rect, true) <= edge(b, ps_patching_rect, true);
}

long jbox_cmpfn_patching_rect_bottomtop(void *a, void *b)
{
    return edge(a, ps_patching_rect, true) > edge(b, ps_patching_rect, true);
}

long jbox_cmpfn_presentation_rect_topbottom(void *a, void *b)
{
    return edge(a, ps_presentation_rect, true) <= edge(b, ps_presentation_rect, true);
}

long jbox_cmpfn_presentation_rect_bottomtop(void *a, void *b)
{
    return edge(a, ps_presentation_rect, true) > edge(b, ps_presentation_rect, true);
}

void jpatcher_sortboxes_byxpos(t_jpatcher *p, t_object *view, long lefttoright, long count, t_atom *boxes)
{
    // Without a view the patching rectangle is used.
    bool presentation = view && object_attr_getlong(view, ps_presentation);
    auto cmp = presentation ? (lefttoright ? jbox_cmpfn_presentation_rect_leftright
                                           : jbox_cmpfn_presentation_rect_rightleft)
                            : (lefttoright ? jbox_cmpfn_patching_rect_leftright : jbox_cmpfn_patching_rect_rightleft);
    jpatcher_sortboxes(p, count, boxes, cmp);
}

void jpatcher_sortboxes_byypos(t_jpatcher *p, t_object *view, long toptobottom, long count, t_atom *boxes)
{
    bool presentation = view && object_attr_getlong(view, ps_presentation);
    auto cmp = presentation ? (toptobottom ? jbox_cmpfn_presentation_rect_topbottom
                                           : jbox_cmpfn_presentation_rect_bottomtop)
                            : (toptobottom ? jbox_cmpfn_patching_rect_topbottom : jbox_cmpfn_patching_rect_bottomtop);
    jpatcher_sortboxes(p, count, boxes, cmp);
}
