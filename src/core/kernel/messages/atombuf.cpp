// Box text atoms: a count and its atoms in one memory block. Object boxes
// parse their text into one, evaluate it to make their object, walk it with
// the cursor calls, write it back as text and save it in box lines.
#include "core/kernel/messages/atombuf.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/binbuf_eval.h"
#include "core/kernel/messages/binbuf_internal.h"
#include "core/kernel/messages/lexer.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Needs a non-null x. The atoms lie in the same block as the count, so this pointer goes stale
// once the buffer is freed or one of the calls taking t_atombuf ** swaps in a new block.
t_atom *atoms_of(t_atombuf *x)
{
    return x->a_argv;
}

const t_atom *atoms_of(const t_atombuf *x)
{
    return x->a_argv;
}

// Null counts as empty here, so loops bounded by this count never reach atoms_of with a null
// buffer.
long count_of(const t_atombuf *x)
{
    return x ? x->a_argc : 0;
}

// A negative n gives an empty buffer. Room for at least one atom is taken even then, and the block
// starts out cleared. Null when there is no memory.
t_atombuf *make(long n)
{
    n = std::max(n, 0L);
    long bytes = (long)offsetof(t_atombuf, a_argv) + std::max(n, 1L) * (long)sizeof(t_atom);
    auto *x = (t_atombuf *)sysmem_newptrclear(bytes);
    if (x)
        x->a_argc = (int32_t)n;
    return x;
}

// The lexer's room for one token, kept for the thread: every box made
// parses its text, and room of the lexer's size is too much to take and
// give back each time. The lexer calls nothing that parses again.
char *token_room()
{
    // Allocated on a thread's first call and released when that thread ends; callers must not free
    // it. The contents are left uninitialised and hold whatever the last parse wrote.
    thread_local const std::unique_ptr<char[]> room =
        std::make_unique_for_overwrite<char[]>((size_t)LEXER_BUFFER_SIZE);
    return room.get();
}

const char *sym_text(const t_symbol *s)
{
    return s && s->s_name ? s->s_name : "";
}

// Replaces *x by a new array of the given atoms in order; only the range
// [parse_from, parse_from + parse_n) is parsed.
void rebuild(t_atombuf **x, const std::vector<const t_atom *> &parts, const std::vector<long> &counts,
             long parse_from, long parse_n)
{
    // parts and counts run in parallel. Appending 2 atoms to 3 gives counts {3, 2}, a total of 5,
    // and a parse range of indexes 3 and 4.
    long total = 0;
    for (long c : counts)
        total += c;
    // Without memory for the new block, *x stays as it was and the caller gets no sign of it.
    t_atombuf *fresh = make(total);
    if (!fresh)
        return;
    t_atom *out = atoms_of(fresh);
    for (size_t i = 0; i < parts.size(); i++) {
        // A part may be null when its count is 0, so it must not reach memcpy.
        if (counts[i] > 0)
            memcpy(out, parts[i], (size_t)counts[i] * sizeof(t_atom));
        out += counts[i];
    }
    for (long i = parse_from; i < parse_from + parse_n; i++)
        binbuf_parse_symbol(atoms_of(fresh) + i);
    // The old block goes last because parts may point into it: append and prepend pass its own
    // atoms as a source.
    atombuf_free(*x);
    *x = fresh;
}

// Null atoms or a negative n count as nothing given, so the count and the pointer handed to
// rebuild agree.
long given(long n, const t_atom *atoms)
{
    return atoms && n > 0 ? n : 0;
}

std::string escaped_or_plain(const char *text)
{
    std::string escaped;
    return binbuf_escape(text, escaped) ? escaped : std::string(text);
}

// The saveable form of one atom: text placeholders and separators become
// the symbols that read back as them.
t_atom saved(const t_atom &a)
{
    // Starts as a plain copy, so types without a case below, and symbols that need no escaping,
    // are saved unchanged.
    t_atom out = a;
    switch (a.a_type) {
    case ATOMTYPE_SYMBOL:
        if (a.a_w.w_sym) {
            std::string escaped;
            if (binbuf_escape(a.a_w.w_sym->s_name, escaped))
                atom_setsym(&out, gensym(escaped.c_str()));
        }
        break;
    case ATOMTYPE_SEMI:
        atom_setsym(&out, gensym(";"));
        break;
    case ATOMTYPE_COMMA:
        atom_setsym(&out, gensym(","));
        break;
    case ATOMTYPE_DOLLAR:
        // The placeholder's number goes back behind the sign: a value of 2 becomes the symbol $2.
        atom_setsym(&out, gensym(("$" + std::to_string(a.a_w.w_long)).c_str()));
        break;
    case ATOMTYPE_DOLLSYM:
        atom_setsym(&out, gensym(("$" + escaped_or_plain(sym_text(a.a_w.w_sym))).c_str()));
        break;
    default:
        break;
    }
    return out;
}

bool is_separator(const t_atom &a)
{
    return a.a_type == ATOMTYPE_SEMI || a.a_type == ATOMTYPE_COMMA;
}

// The atom at *index when it has the type; the index moves on either way.
const t_atom *take(const t_atombuf *x, long *index, short type)
{
    // Out of range leaves the index alone, while an atom of the wrong type is stepped over. Both
    // return null, so only the index tells a caller whether the end was reached.
    if (!x || !index || *index < 0 || *index >= x->a_argc)
        return nullptr;
    const t_atom *a = atoms_of(x) + (*index)++;
    return a->a_type == type ? a : nullptr;
}

} // namespace

// ---- Making and freeing

t_atombuf *atombuf_new(long n, const t_atom *atoms)
{
    t_atombuf *x = make(n);
    // With n above 0 and null atoms, the buffer still counts n atoms, all of them cleared.
    if (x && atoms && n > 0)
        memcpy(atoms_of(x), atoms, (size_t)n * sizeof(t_atom));
    return x;
}

void atombuf_free(t_atombuf *x)
{
    if (x)
        sysmem_freeptr(x);
}

long atombuf_count(const t_atombuf *x)
{
    return count_of(x);
}

// The positions are this call's own copies, so the caller's do not move. A null b gives an empty
// buffer.
t_atombuf *atombuf_frombinbuf(t_binbuf *b, long typepos, long valuepos, long consumed)
{
    // An upper bound for the atoms left: 10 in the message buffer with 4 consumed makes room for
    // 6.
    long size = b ? std::max(b->b_count - consumed, 0L) : 0;
    t_atombuf *x = make(size);
    if (!x || !b)
        return x;
    long n = 0;
    t_atom a;
    while (n < size && binbuf_getatom(b, &typepos, &valuepos, &a) == 0)
        atoms_of(x)[n++] = a;
    // Reading may stop before the room is full; the count then drops to what was read, and the
    // block keeps its size.
    x->a_argc = (int32_t)n;
    return x;
}

// ---- Parsing

void atombuf_text(t_atombuf **x, char **text, long length)
{
    if (!x)
        return;
    // Most box texts are a few atoms: they are read into room of the call's
    // own, and only a longer text takes a growing array.
    t_atom few[16];
    std::vector<t_atom> many;
    long n = 0;
    // Null or empty text skips the parse but still replaces *x, by an empty buffer.
    if (text && *text && length > 0) {
        char *token = token_room();
        long position = 0;
        t_atom a;
        while (readatom(token, text, &position, length, &a)) {
            // At the cap the rest of the text is dropped, and the atoms read so far still become
            // the new buffer.
            if (n == ATOMBUF_MAXATOMS) {
                bug("atombuf_text");
                break;
            }
            if (n < (long)std::size(few)) {
                few[n] = a;
            } else {
                // Reached first with the 17th atom: the 16 in few move over, and from then on many
                // holds the whole list in order.
                if (many.empty())
                    many.assign(few, few + n);
                many.push_back(a);
            }
            n++;
        }
    }
    t_atombuf *fresh = atombuf_new(n, n <= (long)std::size(few) ? few : many.data());
    if (!fresh)
        return;
    // Freed only once its replacement exists, so a failed allocation keeps the old atoms.
    atombuf_free(*x);
    *x = fresh;
}

void atombuf_set(t_atombuf *x, long start, long n)
{
    long count = count_of(x);
    long from = 0, to = count;
    // Start and n both 0 mean the whole buffer. Otherwise the range is cut to fit: with 5 atoms,
    // start 3 and n 4 parse indexes 3 and 4, while start -1 and n 3 parse only 0 and 1.
    if (start || n) {
        from = std::clamp(start, 0L, count);
        to = std::clamp(start + std::max(n, 0L), from, count);
    }
    for (long i = from; i < to; i++)
        binbuf_parse_symbol(atoms_of(x) + i);
}

void atombuf_append(t_atombuf **x, t_symbol *, long n, const t_atom *atoms)
{
    if (!x)
        return;
    n = given(n, atoms);
    long old = count_of(*x);
    // *x may be null and then counts as empty. Only the added atoms are parsed; those already
    // there are copied as they stand.
    rebuild(x, {*x ? atoms_of(*x) : nullptr, atoms}, {old, n}, old, n);
}

void atombuf_prepend(t_atombuf **x, t_symbol *, long n, const t_atom *atoms)
{
    if (!x)
        return;
    n = given(n, atoms);
    rebuild(x, {atoms, *x ? atoms_of(*x) : nullptr}, {n, count_of(*x)}, 0, n);
}

void atombuf_replace(t_atombuf **x, t_symbol *, long n, const t_atom *atoms)
{
    if (!x)
        return;
    // Null atoms or a count of 0 leave an empty buffer in place of the old one.
    n = given(n, atoms);
    rebuild(x, {atoms}, {n}, 0, n);
}

// ---- Text and saving

long atombuf_totext(const t_atombuf *x, t_handle h, long *length)
{
    if (!h || !length)
        return 1;
    long count = count_of(x);
    std::string text;
    if (count)
        binbuf_atoms_totext(text, count, atoms_of(x));
    long size = (long)text.size();
    // A locked handle cannot move, so it may be unable to grow past this.
    if (sysmem_resizehandle(h, std::max(4 * count, size)) != 0) {
        // On failure the handle is cut to one byte and the length set to 0, so no earlier text is
        // taken for the result.
        sysmem_resizehandle(h, 1);
        *length = 0;
        return 1;
    }
    if (size)
        memcpy(*h, text.data(), (size_t)size);
    // Trims the spare room to the exact text. No terminating zero is added here, so *length marks
    // the end.
    sysmem_resizehandle(h, size);
    *length = size;
    return 0;
}

void atombuf_appendtext(const t_atombuf *x, std::string &out)
{
    if (long count = count_of(x))
        binbuf_atoms_totext(out, count, atoms_of(x));
}

// Returns how many atoms were written. Those past limit are left out without a warning, and the
// buffer itself is not changed.
long atombuf_save(const t_atombuf *x, t_atom *atoms, long limit)
{
    if (!atoms)
        return 0;
    long n = std::min(count_of(x), std::max(limit, 0L));
    for (long i = 0; i < n; i++)
        atoms[i] = saved(atoms_of(x)[i]);
    return n;
}

long atombuf_savebox(const t_atombuf *x, t_binbuf *b, t_symbol *classname, long left, long top, long width,
                     long font, long hidden, long user)
{
    std::vector<t_atom> line = binbuf_boxline_head(classname, left, top, width, font, hidden, user);
    long n = count_of(x);
    if (n > ATOMBUF_MAXATOMS) {
        zun::warn("atombuf_savebox: buffer truncated");
        n = ATOMBUF_MAXATOMS;
    }
    size_t head = line.size();
    // Sized before the save, which writes into existing elements; line.data() is read again
    // afterwards because growing may move the array.
    line.resize(head + (size_t)n);
    atombuf_save(x, line.data() + head, n);
    return binbuf_insert(b, nullptr, (long)line.size(), line.data());
}

// ---- Evaluation

void *atombuf_eval(t_atombuf *x, long argc, t_atom *argv, t_object *receiver)
{
    long count = count_of(x);
    if (!count)
        return nullptr;
    if (argc <= 0 || !argv)
        return aeval(count, atoms_of(x), 0, nullptr, receiver);
    // Argument 0 is a placeholder long so that $1 is the first one given.
    argc = std::min(argc, ATOMBUF_MAXARGS);
    // One slot more than the cap, for the placeholder. Two arguments fill args[1] and args[2], and
    // aeval is still told 2. Arguments past the cap are dropped.
    t_atom args[ATOMBUF_MAXARGS + 1];
    atom_setlong(args, 0);
    memcpy(args + 1, argv, (size_t)argc * sizeof(t_atom));
    return aeval(count, atoms_of(x), argc, args, receiver);
}

long atombuf_replaceargs(t_atombuf *x, long argc, t_atom *argv, char marker, long flag)
{
    long any = 0;
    // Works in place. The |= runs the replacement on every atom, even after one has already
    // reported a change.
    for (long i = 0; i < count_of(x); i++)
        any |= atom_replacearg(atoms_of(x) + i, argc, argv, marker, flag, 0);
    return any ? 1 : 0;
}

long atombuf_replacepoundargs(t_atombuf *x, long argc, t_atom *argv)
{
    return atombuf_replaceargs(x, argc, argv, '#', 0);
}

// ---- Reading

long atombuf_next(const t_atombuf *x, long *index, t_atom *atom)
{
    // At the end neither the index nor *atom is touched, so a caller can start at index 0 and loop
    // until the result is nonzero.
    if (!x || !index || !atom || *index < 0 || *index >= x->a_argc)
        return 1;
    *atom = atoms_of(x)[(*index)++];
    return 0;
}

long atombuf_firstatom(const t_atombuf *x, t_atom *atom)
{
    long index = 0;
    return atombuf_next(x, &index, atom);
}

long atombuf_issym(const t_atombuf *x, t_symbol *s)
{
    t_atom a;
    // Symbols compare by pointer, which works because gensym gives one symbol per name.
    return atombuf_firstatom(x, &a) == 0 && a.a_type == ATOMTYPE_SYMBOL && a.a_w.w_sym == s;
}

long atombuf_nextsymbol(const t_atombuf *x, long *index, t_symbol **s)
{
    // For the atoms foo 3 and index 1 this returns 1 and moves the index to 2; a second call
    // returns 1 and leaves it there.
    const t_atom *a = take(x, index, ATOMTYPE_SYMBOL);
    if (!a || !s)
        return 1;
    *s = a->a_w.w_sym;
    return 0;
}

long atombuf_nextint(const t_atombuf *x, long *index, t_atom_long *value)
{
    // Only long atoms count: a float is stepped over and reported as 1, not converted.
    const t_atom *a = take(x, index, ATOMTYPE_LONG);
    if (!a || !value)
        return 1;
    *value = a->a_w.w_long;
    return 0;
}

// Pairs with atombuf_nextargv: at index 2 of 5 atoms this gives 3, the length of the list that
// call points to.
long atombuf_nextargc(const int32_t *count, long index)
{
    if (!count || index < 0 || index >= *count)
        return 0;
    return *count - index;
}

t_atom *atombuf_nextargv(t_atombuf *x, long index)
{
    if (!x || index < 0 || index >= x->a_argc)
        return nullptr;
    return atoms_of(x) + index;
}

long atombuf_moveargc(const t_atombuf *x, long *index)
{
    long count = count_of(x);
    if (!index || *index < 0 || *index >= count)
        return 0;
    long from = *index;
    for (long i = from; i < count; i++) {
        // Only a semicolon ends a message; a comma stays inside it. For a b ; c the calls return
        // 2, then 1, with the index at 3, then 4. A semicolon right at the index returns 0 yet
        // moves on, so 0 alone does not mean the end.
        if (atoms_of(x)[i].a_type == ATOMTYPE_SEMI) {
            *index = i + 1;
            return i - from;
        }
    }
    *index = count;
    return count - from;
}

void atombuf_subst(t_atombuf *x, const t_atom *atom, long index)
{
    if (!x || !atom || index < 0 || index >= x->a_argc) {
        bug("atombuf_subst: index %ld out of range", index);
        return;
    }
    // Stored as given, with no parsing, and the count stays the same.
    atoms_of(x)[index] = *atom;
}

long atombuf_misc(const t_atombuf *x)
{
    long count = count_of(x);
    if (!count)
        return 0;
    long bits = 0;
    const t_atom *av = atoms_of(x);
    if (av[0].a_type == ATOMTYPE_SYMBOL && (av[0].a_w.w_sym == gensym("patcher") || av[0].a_w.w_sym == gensym("p")))
        bits |= 1;
    // The last atom is left out, so a separator that merely closes the text does not set the bit.
    if (std::any_of(av, av + count - 1, is_separator))
        bits |= 2;
    return bits;
}

long atombuf_match(const t_atombuf *x, long n, const t_atom *atoms)
{
    // Equal lengths are checked first, because the comparison below reads n atoms from both sides.
    if (count_of(x) != n || (n > 0 && !atoms))
        return 0;
    return std::equal(atoms_of(x), atoms_of(x) + n, atoms, binbuf_atoms_match) ? 1 : 0;
}

// Returns 1 when the atoms do not start with s and -1 without memory, leaving *h and *count
// untouched in both cases. On success the caller owns the handle.
long atombuf_gethandle(long n, const t_atom *atoms, t_handle *h, long *count, t_symbol *s)
{
    if (!atoms || n < 1 || !h || !count || atoms[0].a_type != ATOMTYPE_SYMBOL || atoms[0].a_w.w_sym != s)
        return 1;
    long end = 1;
    // Takes the unbroken run of longs after the symbol. For s 1 2 foo 3 the run is 1 2, *count
    // becomes 2, and the rest only causes a warning.
    while (end < n && atoms[end].a_type == ATOMTYPE_LONG)
        end++;
    long longs = end - 1;
    // Room for at least one value, so a symbol with no longs after it still yields a handle, with
    // a count of 0.
    t_handle block = sysmem_newhandle(std::max(longs, 1L) * (long)sizeof(t_atom_long));
    if (!block)
        return -1;
    if (end < n)
        zun::warn("extra baggage after %s", sym_text(s));
    for (long i = 0; i < longs; i++)
        memcpy(*block + i * sizeof(t_atom_long), &atoms[i + 1].a_w.w_long, sizeof(t_atom_long));
    *h = block;
    *count = longs;
    return 0;
}
