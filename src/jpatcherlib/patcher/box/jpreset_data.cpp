// The preset box's slots and what they hold: records made from a recording
// buffer, their saved form with box ids in the box dictionary and in preset
// files, resolving the ids once the patcher's boxes exist, and the slots of
// old text patchers gathered by the "vpreset" collector and converted at
// load-bang. Saved data and files come from outside: every slot number, record
// length and leading type is checked before use.
#include <cstring>
#include <algorithm>
#include <vector>

#include "core/files/paths/path_file.h"
#include "core/files/io/filedialog.h"
#include "core/files/io/filetype.h"
#include "core/files/search/locatefile.h"
#include "core/kernel/base/post.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/box/jbox_order.h"
#include "jpatcherlib/patcher/box/jpreset_internal.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/jpatcher_internal.h"
#include "jpatcherlib/patcher/jpatcher_names.h"

namespace {

// Both pointers stay null until jpreset_data_initclasses sets them. preobj_new allocates from this
// one untested, so the classes must be set up before a slot is made.
t_class *s_preobj_class = nullptr;
t_class *s_vpreset_class = nullptr;

t_symbol *invalid_sym()
{
    // Stands in records and saved data wherever an object cannot be named. Interned symbols are
    // unique, so jpreset_fromsaveformat can recognise it by comparing pointers.
    static t_symbol *const s = gensym("<invalid>");
    return s;
}

t_symbol *collector_sym()
{
    // The s_thing of this symbol points to the collector in use; vpreset_new sets it, and
    // vpreset_takeover and vpreset_free clear it.
    static t_symbol *const s = gensym("#X");
    return s;
}

void preobj_free(t_preobj *x)
{
    // The array can be missing, because preobj_new frees a slot whose array could not be made.
    if (x->p_data)
        object_free(x->p_data);
    x->p_data = nullptr;
}

// Appends empty slots to the list up to n; refuses (and posts) numbers
// beyond what storing accepts, so that saved data cannot make billions.
long expand_list(t_object *owner, t_linklist *slots, long n)
{
    if (n > JPRESET_MAXSLOTS) {
        object_error(owner, "slot %ld dropped: slots go from 1 to %ld", n, (long)JPRESET_MAXSLOTS);
        return -1;
    }
    // Slots are only appended, so existing ones keep their numbers. With 3 slots and n = 5, slots
    // 4 and 5 are added; an n at or below the size changes nothing and still returns 0.
    while (linklist_getsize(slots) < n) {
        t_preobj *slot = preobj_new();
        // A slot that could not be appended belongs to no list and has to be freed here. Slots
        // added by earlier turns of the loop stay.
        if (!slot || linklist_append(slots, slot) < 0) {
            if (slot)
                object_free(slot);
            return -1;
        }
    }
    return 0;
}

t_preobj *nth_of(t_linklist *slots, long n)
{
    // Slot numbers start at 1 and list indexes at 0, so slot 1 is index 0.
    return n >= 1 && slots ? (t_preobj *)linklist_getindex(slots, n - 1) : nullptr;
}

bool is_newobj(t_jbox *box)
{
    static t_symbol *const newobj = gensym("newobj");
    return box && object_classname(box) == newobj;
}

// The object a box stands for in records: the object inside an object box,
// else the box itself.
t_object *recorded_object(t_jbox *box)
{
    if (!box)
        return nullptr;
    return is_newobj(box) ? jbox_get_object(box) : (t_object *)box;
}

// The id that names the recorded object in saved data. Only an object of a
// class set up as a box (a user-interface class) is read as a box header:
// any other is named by the box holding it.
t_symbol *saved_id(t_object *o)
{
    // Records keep plain object pointers, and the object may have gone since it was stored, so it
    // is tested before its class is read.
    if (!o || !object_isalive(o))
        return invalid_sym();
    if (class_is_ui(object_class(o)))
        return jbox_get_id((t_jbox *)o);
    t_object *box = nullptr;
    // The "#B" entry leads from an object to the box around it. That box has to pass the same
    // liveness and class tests before its header is read as a t_jbox.
    if (object_obex_lookup(o, gensym("#B"), &box) == ERR_NONE && box && object_isalive(box) &&
        class_is_ui(object_class(box)))
        return jbox_get_id((t_jbox *)box);
    return invalid_sym();
}

bool holds_object(long ac, const t_atom *av)
{
    // Saved data name objects by symbol, so jpreset_appendfromdictionary refuses a slot as soon as
    // one object atom turns up anywhere in it.
    for (long i = 0; i < ac; i++)
        if (av[i].a_type == ATOMTYPE_OBJECT)
            return true;
    return false;
}

// ---- Old-format conversion.

bool is_message_end(const t_atom *a)
{
    // The end of an old message can arrive as a real semicolon atom or as the symbol ";", and both
    // count.
    return a->a_type == ATOMTYPE_SEMI || (a->a_type == ATOMTYPE_SYMBOL && a->a_w.w_sym == gensym(";"));
}

// Turns old messages [index, three atoms, message, arguments ..., ";"] into
// records; stops at the first message that is not of that shape.
std::vector<t_atom> convert_messages(t_jpatcher *p, long ac, const t_atom *av)
{
    std::vector<t_atom> out;
    long i = 0;
    while (i < ac) {
        long end = i + 1;
        while (end < ac && !is_message_end(av + end))
            end++;
        // k counts the atoms between the index and the terminator: three unused ones, the message
        // and its arguments. It is also the new record's length, since the length, object, class
        // name and message take four places too. "5 a b c set 7 ;" has its end at 6, so k = 5, and
        // becomes [5, object, class, set, 7].
        long k = end - i - 1;
        // The order of the tests matters: with a terminator found and k at least 4, av[i + 4] is
        // sure to lie inside this message. Messages converted before a bad one are kept.
        if (end >= ac || av[i].a_type != ATOMTYPE_LONG || k < 4 || av[i + 4].a_type != ATOMTYPE_SYMBOL)
            break;
        t_jbox *box = p ? jpatcher_getnthobject(p, av[i].a_w.w_long) : nullptr;
        t_object *o = recorded_object(box);
        t_atom head[4];
        atom_setlong(head, k);
        // With no box at that index the object is null and the class "<invalid>", but the record
        // is still written whole, so the ones after it stay in step.
        atom_setobj(head + 1, o);
        atom_setsym(head + 2, o ? object_classname(o) : invalid_sym());
        head[3] = av[i + 4];
        out.insert(out.end(), head, head + 4);
        out.insert(out.end(), av + i + 5, av + end);
        i = end + 1;
    }
    return out;
}

void convert_slot(t_jpreset *x, t_preobj *slot)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (!slot->p_stored || atomarray_getatoms(slot->p_data, &ac, &av) != ERR_NONE || ac < 1)
        return;
    // The records are built in a separate vector, so the old atoms stay intact while they are
    // read. If nothing converts, the slot keeps its old data.
    std::vector<t_atom> records = convert_messages(x->j_box.b_patcher, ac, av);
    if (!records.empty())
        atomarray_setatoms(slot->p_data, (long)records.size(), records.data());
}

// ---- Files.

t_fourcc k_json = FOURCC('J', 'S', 'O', 'N');

void read_types(t_jpreset *x, t_fourcc *types, short *count)
{
    const char *name = x->j_name ? x->j_name->s_name : "";
    if (*name) {
        // A file type always has four characters: a shorter name is padded with spaces, so "ab"
        // becomes 'a', 'b', ' ', ' ', and a longer one is cut after the fourth.
        char four[4] = {' ', ' ', ' ', ' '};
        for (int i = 0; i < 4 && name[i]; i++)
            four[i] = name[i];
        types[0] = FOURCC(four[0], four[1], four[2], four[3]);
        *count = 1;
        return;
    }
    typelist_make(types, TYPELIST_PATCHERS, count);
}

void load_file_dictionary(t_jpreset *x, t_dictionary *d)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, gensym("preset_data"), &ac, &av) != ERR_NONE || !av)
        return;
    jpreset_attr_setpresetdata(x, nullptr, ac, av);
    // The ids are resolved at once instead of at load-bang, so the flag raised while the slots
    // were added is cleared again.
    jpreset_reformat(x);
    x->j_needsresolving = 0;
}

} // namespace

t_preobj *preobj_new(void)
{
    auto *x = (t_preobj *)object_alloc(s_preobj_class);
    if (!x)
        return nullptr;
    x->p_stored = 0;
    x->p_oldbyte = 0;
    t_atom zero;
    atom_setlong(&zero, 0);
    // The single 0 is a placeholder that keeps p_data non-null; vpreset_append recognises a fresh
    // slot by this size of one.
    x->p_data = atomarray_new(1, &zero);
    if (!x->p_data) {
        object_free(x);
        return nullptr;
    }
    return x;
}

// Accepts null, which vpreset_free passes once vpreset_takeover has handed the list on.
void jpreset_freeslots(t_linklist *slots)
{
    if (slots)
        object_free(slots);   // the list frees its slots
}

void jpreset_data_initclasses(void)
{
    if (!s_preobj_class) {
        s_preobj_class = class_new("preobj", (method)preobj_new, (method)preobj_free, sizeof(t_preobj), nullptr, 0);
        class_register(gensym("nobox"), s_preobj_class);
    }
    if (!s_vpreset_class) {
        s_vpreset_class = class_new("vpreset", (method)vpreset_new, (method)vpreset_free, sizeof(t_vpreset), nullptr,
                                    ATOMTYPE_DEFLONG, 0);
        class_addmethod(s_vpreset_class, (method)vpreset_append, "append", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), s_vpreset_class);
    }
}

t_preobj *jpreset_nth(t_jpreset *x, long n)
{
    return x ? nth_of(x->j_slots, n) : nullptr;
}

t_atomarray *jpreset_nthbuf(t_jpreset *x, long n)
{
    t_preobj *slot = jpreset_nth(x, n);
    return slot ? slot->p_data : nullptr;
}

long jpreset_expandto(t_jpreset *x, long n)
{
    return x ? expand_list((t_object *)x, x->j_slots, n) : -1;
}

long jpreset_storedcount(t_jpreset *x)
{
    long count = 0, size = x ? linklist_getsize(x->j_slots) : 0;
    for (long n = 1; n <= size; n++) {
        t_preobj *slot = jpreset_nth(x, n);
        if (slot->p_data && slot->p_stored)
            count++;
    }
    return count;
}

long jpreset_convertbinbuf(t_jpreset *, t_binbuf *b, long *ac, t_atom **av, long)
{
    if (!ac || !av)
        return 0;
    *ac = 0;
    *av = nullptr;
    if (!b || b->b_count <= 0)
        return 0;
    // The first place is reserved for the length of the first record, which is known only when its
    // semicolon arrives. running starts at 1 because the length counts itself.
    std::vector<t_atom> out(1);
    long lengthpos = 0, running = 1, typepos = 0, valuepos = 0;
    t_atom a;
    while (binbuf_getatom(b, &typepos, &valuepos, &a) == 0) {
        if (a.a_type == ATOMTYPE_SEMI) {
            // For "object toggle set 1 ;" running has reached 5, giving [5, object, toggle, set,
            // 1]. A new place is then reserved at index 5 for the next length.
            atom_setlong(&out[lengthpos], running);
            lengthpos = (long)out.size();
            out.emplace_back();
            running = 1;
        } else {
            out.push_back(a);
            running++;
        }
    }
    // lengthpos still at 0 means no message was completed. Otherwise it equals the number of
    // finished atoms, so copying that many leaves out the last reserved place and any message
    // without a semicolon.
    if (lengthpos == 0)
        return 0;
    *av = (t_atom *)sysmem_newptr(lengthpos * (long)sizeof(t_atom));
    if (!*av)
        return 0;
    std::copy_n(out.data(), lengthpos, *av);
    *ac = lengthpos;
    return lengthpos;
}

void jpreset_tosaveformat(t_jpreset *, long ac, t_atom *av)
{
    // Works in place and replaces the object atom after each length with its box's id, so callers
    // that want to keep the live records must pass a copy, as jpreset_jsave does.
    long walked = jpreset_walkrecords(ac, av, PresetForm::memory, [&](long at, long length) {
        // A record of length 1 is only its length; the atom after it belongs to the next record or
        // lies past the end.
        if (length > 1)
            atom_setsym(av + at + 1, saved_id(av[at + 1].a_w.w_obj));
        else if (at == ac - 1)
            cpost("overwrite detected\n");
    });
    // Nothing past a bad record, and no object, reaches the saved data.
    for (long i = walked; i < ac; i++)
        atom_setsym(av + i, invalid_sym());
    // Has to follow the walk: before it, the recorded objects are still object atoms and would be
    // lost as "<invalid>". What is left by now are objects among the arguments.
    for (long i = 0; i < walked; i++)
        if (av[i].a_type == ATOMTYPE_OBJECT)
            atom_setsym(av + i, invalid_sym());
}

void jpreset_fromsaveformat(t_jpreset *x, t_atomarray *data)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (!x || atomarray_getatoms(data, &ac, &av) != ERR_NONE || !av)
        return;
    t_jpatcher *p = x->j_box.b_patcher;
    jpreset_walkrecords(ac, av, PresetForm::saved, [&](long at, long length) {
        if (length < 2)
            return;
        t_symbol *id = av[at + 1].a_w.w_sym;
        // An id that is "<invalid>" or finds no box gives a null object; the record keeps its
        // place and length.
        t_jbox *box = id != invalid_sym() && p ? jpatcher_getboxfromid(p, id) : nullptr;
        atom_setobj(av + at + 1, recorded_object(box));
    });
}

void jpreset_reformat(t_jpreset *x)
{
    long size = linklist_getsize(x->j_slots);
    for (long n = 1; n <= size; n++) {
        t_preobj *slot = jpreset_nth(x, n);
        // Empty slots are passed over, since their placeholder 0 is not a record.
        if (slot->p_data && slot->p_stored)
            jpreset_fromsaveformat(x, slot->p_data);
    }
}

void jpreset_convert(t_jpreset *x)
{
    long size = linklist_getsize(x->j_slots);
    for (long n = 1; n <= size; n++)
        convert_slot(x, jpreset_nth(x, n));
}

void jpreset_loadbang(t_jpreset *x)
{
    if (!x)
        return;
    // Conversion goes first, and resolving waits for another call when both flags are set;
    // jpreset_settle makes that second call.
    if (x->j_converted) {
        jpreset_convert(x);
        x->j_converted = 0;
    } else if (x->j_needsresolving) {
        jpreset_reformat(x);
        x->j_needsresolving = 0;
    }
}

void jpreset_settle(t_jpreset *x)
{
    // Each call clears one of the two flags, so this ends after at most two turns.
    while (x->j_converted || x->j_needsresolving)
        jpreset_loadbang(x);
}

void jpreset_jsave(t_jpreset *x, t_dictionary *d)
{
    if (!x || !d)
        return;
    // Saving expects records that hold objects, so pending old messages and unresolved ids are
    // dealt with first.
    jpreset_settle(x);
    // A linked box saves just the name of its storage; its own slots are not written.
    if (x->j_pattr) {
        dictionary_appendsym(d, gensym("pattrstorage"), x->j_pattrname);
        return;
    }
    if (jpreset_storedcount(x) == 0)
        return;
    std::vector<t_atom> slots;
    long size = linklist_getsize(x->j_slots);
    for (long n = 1; n <= size; n++) {
        t_preobj *slot = jpreset_nth(x, n);
        long ac = 0;
        t_atom *av = nullptr;
        // The atoms are copied because the conversion below overwrites objects with ids, and the
        // slot must stay ready for recall.
        if ((x->j_writeonly && n != x->j_writeonly) || !slot->p_stored || !slot->p_data ||
            atomarray_copyatoms(slot->p_data, &ac, &av) != ERR_NONE || ac == 0) {
            sysmem_freeptr(av);
            continue;
        }
        jpreset_tosaveformat(x, ac, av);
        t_dictionary *one = dictionary_new();
        dictionary_appendlong(one, gensym("number"), n);
        dictionary_appendatoms(one, gensym("data"), ac, av);
        sysmem_freeptr(av);
        t_atom a;
        // Each slot becomes an object atom holding a dictionary, the form
        // jpreset_attr_setpresetdata looks for when reading.
        atom_setobj(&a, one);
        slots.push_back(a);
    }
    // Can be empty although some slot is stored, for instance when j_writeonly names an empty one;
    // the key is then left out.
    if (!slots.empty())
        dictionary_appendatoms(d, gensym("preset_data"), (long)slots.size(), slots.data());
}

long jpreset_appendfromdictionary(t_jpreset *x, t_dictionary *d)
{
    t_atom_long n = 0;
    long ac = 0;
    t_atom *av = nullptr;
    if (!x || !d || dictionary_getlong(d, gensym("number"), &n) != ERR_NONE || n <= 0)
        return -1;
    if (dictionary_getatoms(d, gensym("data"), &ac, &av) != ERR_NONE || ac <= 0 || !av)
        return -1;
    if (holds_object(ac, av)) {
        object_error((t_object *)x, "slot %ld dropped: its data hold something other than numbers and words", (long)n);
        return -1;
    }
    // The number and the data are checked before this, so a refused dictionary adds no slots.
    // Number 10 in a list of 4 also makes slots 5 to 9, which stay empty.
    if (jpreset_expandto(x, n) != 0)
        return -1;
    // Only whole, well-formed records are kept.
    long kept = jpreset_walkrecords(ac, av, PresetForm::saved, [](long, long) {});
    // Atoms are counted from 1 in the message: if the first 4 atoms form a good record and the
    // next is bad, kept is 4 and atom 5 is reported.
    if (kept < ac)
        object_error((t_object *)x, "slot %ld: bad record at atom %ld: the rest dropped", (long)n, kept + 1);
    t_preobj *slot = jpreset_nth(x, n);
    // Replaces what the slot held, so of two dictionaries with the same number the later one wins.
    atomarray_setatoms(slot->p_data, kept, av);
    slot->p_stored = 1;
    x->j_needsresolving = 1;
    return 0;
}

t_err jpreset_attr_setpresetdata(t_jpreset *x, void *, long ac, t_atom *av)
{
    if (!x || ac <= 0 || !av)
        return ERR_NONE;
    bool any = false;
    for (long i = 0; i < ac; i++) {
        t_object *o = av[i].a_type == ATOMTYPE_OBJECT ? av[i].a_w.w_obj : nullptr;
        // The call stands to the left of || so that it runs for every dictionary; with any first,
        // the loop would add nothing more after the first success.
        if (o && object_classname(o) == gensym("dictionary"))
            any = jpreset_appendfromdictionary(x, (t_dictionary *)o) == 0 || any;
    }
    if (any)
        jbox_redraw(&x->j_box);
    return ERR_NONE;
}

void jpreset_doread(t_jpreset *x, t_symbol *name, long, t_atom *)
{
    t_fourcc types[8];
    short count = 0;
    read_types(x, types, &count);
    char filename[MAX_PATH_CHARS] = "";
    short path = 0;
    t_fourcc type = 0;
    if (!name || !*name->s_name) {
        if (open_dialog(filename, &path, &type, types, count) != 0)
            return;
    } else {
        strncpy_zero(filename, name->s_name, MAX_PATH_CHARS);
        if (locatefile_extended(filename, &path, &type, types, count) != 0) {
            object_error((t_object *)x, "preset: file %s not found", name->s_name);
            return;
        }
    }
    // The types offered by read_types need not be JSON, so the type actually found is tested; any
    // other leaves the slots as they are.
    if (type != k_json) {
        object_error((t_object *)x, "importing old preset files not implemented");
        return;
    }
    t_dictionary *d = nullptr;
    if (dictionary_read(filename, path, &d) != ERR_NONE || !d)
        return;
    load_file_dictionary(x, d);
    object_free(d);
}

void jpreset_dowrite(t_jpreset *x, t_symbol *name, long ac, t_atom *av)
{
    char filename[MAX_PATH_CHARS] = "untitled.zunpresets";
    short path = 0;
    if (!name || !*name->s_name) {
        t_fourcc type = k_json;
        if (saveasdialog_extended(filename, &path, &type, &k_json, 1) != 0)
            return;
    } else {
        strncpy_zero(filename, name->s_name, MAX_PATH_CHARS);
        // A name from a message replaces only a file of the kind presets are.
        if (!path_boxmaywrite((t_object *)x, filename, path, &k_json, 1))
            return;
    }
    t_dictionary *d = dictionary_new();
    if (!d)
        return;
    long n = ac > 0 && av ? atom_getlong(av) : 0;
    // A first argument from 1 to 2,048 picks one slot; anything else, such as -1 or 5000, or no
    // argument, writes them all.
    x->j_writeonly = (int32_t)(n > 0 && n <= JPRESET_MAXSLOTS ? n : 0);
    jpreset_jsave(x, d);
    dictionary_write(d, filename, path);
    // jpreset_jsave also fills the box dictionary, so a number left here would make a later save
    // drop every other slot.
    x->j_writeonly = 0;
    object_free(d);
}

// ---- The old-format collector.

t_linklist *vpreset_takeover(void)
{
    t_object *o = collector_sym()->s_thing;
    // Anything can be bound to "#X", so the class is checked before the pointer is read as a
    // collector.
    if (!o || !object_isalive(o) || object_class(o) != s_vpreset_class)
        return nullptr;
    auto *v = (t_vpreset *)o;
    t_linklist *slots = v->v_slots;
    // Detached before object_free, because vpreset_free would otherwise free the slots being
    // handed over. The caller now owns the list.
    v->v_slots = nullptr;
    collector_sym()->s_thing = nullptr;
    object_free(v);
    return slots;
}

void *vpreset_new(t_atom_long)
{
    if (!s_vpreset_class)
        return nullptr;
    auto *x = (t_vpreset *)object_alloc(s_vpreset_class);
    if (!x)
        return nullptr;
    x->v_slots = linklist_new();
    // A newer collector takes the binding over from an earlier one, and vpreset_takeover finds
    // only the one bound last.
    collector_sym()->s_thing = (t_object *)x;
    return x;
}

void vpreset_append(t_vpreset *x, t_symbol *, long ac, t_atom *av)
{
    if (!x || ac < 2 || !av || av[0].a_type != ATOMTYPE_LONG)
        return;
    long n = av[0].a_w.w_long;
    if (n < 1 || expand_list((t_object *)x, x->v_slots, n) != 0)
        return;
    t_preobj *slot = nth_of(x->v_slots, n);
    slot->p_stored = 1;
    slot->p_oldbyte = (char)atom_getlong(av + 1);
    // A slot's data may be spread over several lines: the first replaces the placeholder 0 and
    // later ones are added behind it. Messages are split only at conversion, when the atoms have
    // been joined.
    if (atomarray_getsize(slot->p_data) > 1)
        atomarray_appendatoms(slot->p_data, ac - 2, av + 2);
    else
        atomarray_setatoms(slot->p_data, ac - 2, av + 2);
}

void vpreset_free(t_vpreset *x)
{
    // Clears the binding only if it is still this collector's, so freeing an older one leaves a
    // newer one bound.
    if (collector_sym()->s_thing == (t_object *)x)
        collector_sym()->s_thing = nullptr;
    jpreset_freeslots(x->v_slots);
    x->v_slots = nullptr;
}
