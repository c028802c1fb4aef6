// Evaluation of stored messages: walks an atom array or a message buffer's
// packed storage, picks receivers by their bound names, fills "$"
// placeholders from the arguments and sends each message with typedmess.
// Message boxes, text files, old patchers and box texts all run through here.
#include "core/kernel/messages/binbuf_eval.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/binbuf_internal.h"
#include "core/kernel/base/lockout.h"
#include "core/kernel/base/numberlocale_internal.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/objects/liveness_runtime.h"

long g_zun_dollzerocount = 1000;

namespace {

void post_ouch(const char *text)
{
    zun::error("%s", text);
}

// The gathering buffer of eval and binbuf_eval.
constexpr long k_eval_stack_atoms = 4096;
// Atoms binbuf_eval_dynamic and aeval keep on their own frame.
constexpr long k_eval_frame_atoms = 256;
// Arguments binbuf_eval hands on after $0.
constexpr long k_eval_padded_args = 9;

// The two stored forms word some errors differently.
enum class Form { atoms, packed };

const char *sym_text(const t_symbol *s)
{
    return s && s->s_name ? s->s_name : "";
}

const char *atom_text(Form form, const t_atom &a)
{
    return form == Form::atoms ? atom_string(&a) : attostr(a.a_type, &a.a_w);
}

// The text an argument contributes to a dollar-symbol.
std::string argument_text(const t_atom &a)
{
    char buf[64];
    switch (a.a_type) {
    case ATOMTYPE_SYMBOL:
        return sym_text(a.a_w.w_sym);
    case ATOMTYPE_LONG:
        snprintf(buf, sizeof buf, "%ld", (long)a.a_w.w_long);
        return buf;
    case ATOMTYPE_FLOAT: {
        NumberLocale numbers;
        snprintf(buf, sizeof buf, "%g", (double)a.a_w.w_float);
        return buf;
    }
    default:
        return attostr(a.a_type, &a.a_w);
    }
}

// The arguments of an evaluation: argv[1] to argv[argc], and argv[0] too
// where "$0" is filled in (message buffers put their $0 number there).
struct Args {
    long argc;
    t_atom *argv;
    long first = 1;
};

bool in_range(t_atom_long n, const Args &args)
{
    return args.argv && n >= args.first && n <= args.argc;
}

// The object messages go to, with the liveness serial it had when it was
// chosen: messages after a comma go to it only while that same object lives
// (a receiver may free itself, and a new object may take its memory).
struct Receiver {
    t_object *object = nullptr;
    uint64_t serial = 0;      // 0: not an object the registry knows (a given receiver is trusted)
    t_symbol *name = nullptr; // how it was named, for the report when it is gone

    Receiver() = default;
    Receiver(t_object *o, t_symbol *s) : object(o), serial(liveness_serial(o)), name(s)
    {
        if (!name && serial)
            name = ob_class(o)->c_sym;
    }
    explicit operator bool() const { return object != nullptr; }
    bool gone() const { return serial && !liveness_check(object, serial); }
};

// The object bound to a name. Names may also be bound to records and
// functions published for other code: only a live object receives messages.
Receiver bound_object(t_symbol *s)
{
    if (s && s->s_thing) {
        Receiver r(s->s_thing, s);
        if (r.serial)
            return r;
    }
    zun::error("%s: no such object", sym_text(s));
    return {};
}

// The receiver an atom names, or none after reporting why there is none.
Receiver name_receiver(Form form, const t_atom &a, const Args &args)
{
    switch (a.a_type) {
    case ATOMTYPE_SYMBOL:
        return bound_object(a.a_w.w_sym);
    case ATOMTYPE_DOLLAR: {
        if (!in_range(a.a_w.w_long, args)) {
            zun::error("%s: argument out of range", atom_text(form, a));
            return {};
        }
        const t_atom &arg = args.argv[a.a_w.w_long];
        if (arg.a_type == ATOMTYPE_SYMBOL)
            return bound_object(arg.a_w.w_sym);
        zun::error("%s: not a symbol", atom_text(form, arg));
        return {};
    }
    case ATOMTYPE_DOLLSYM: {
        t_symbol *s = getdollsym(a.a_w.w_sym, args.argc, args.argv);
        if (s)
            return bound_object(s);
        zun::error("%s: argument out of range", atom_text(form, a));
        return {};
    }
    default:
        zun::error("%s: not a symbol", atom_text(form, a));
        return {};
    }
}

// "#i1" and "#f1" (a digit 1 to 9, then anything) stand for a zero of
// their type in stored atom arrays.
bool pound_zero(const t_atom &a, t_atom *out)
{
    const char *s = sym_text(a.a_w.w_sym);
    if (s[0] != '#' || (s[1] != 'f' && s[1] != 'i') || s[2] < '1' || s[2] > '9')
        return false;
    if (s[1] == 'f')
        atom_setfloat(out, 0.);
    else
        atom_setlong(out, 0);
    return true;
}

// One atom of a message as it is sent; false when it spoils the message.
bool message_atom(Form form, const t_atom &a, const Args &args, t_atom *out)
{
    char name[32];
    switch (a.a_type) {
    case ATOMTYPE_SYMBOL:
        if (form == Form::atoms && pound_zero(a, out))
            return true;
        *out = a;
        return true;
    case ATOMTYPE_LONG:
    case ATOMTYPE_FLOAT:
        *out = a;
        return true;
    case ATOMTYPE_DOLLAR:
        if (in_range(a.a_w.w_long, args)) {
            *out = args.argv[a.a_w.w_long];
            return true;
        }
        if (form == Form::atoms)
            zun::error("\"$\" variable out of range (%d)", (int)a.a_w.w_long);
        else
            zun::error("\"$\" variable out of range");
        snprintf(name, sizeof name, "$%ld", (long)a.a_w.w_long);
        atom_setsym(out, gensym(name));
        return true;
    case ATOMTYPE_DOLLSYM: {
        t_symbol *s = getdollsym(a.a_w.w_sym, args.argc, args.argv);
        if (!s) {
            zun::error(form == Form::atoms ? "\"$\" symbol variable out of range" : "\"$\" variable out of range");
            s = a.a_w.w_sym ? a.a_w.w_sym : gensym("");
        }
        atom_setsym(out, s);
        return true;
    }
    default:
        if (form == Form::atoms)
            zun::error("bad argument (%d)", (int)a.a_type);
        else
            zun::error("%s: bad argument", attostr(a.a_type, &a.a_w));
        return false;
    }
}

// A leading symbol is the selector; a lone number goes as "int" or "float",
// several atoms as "list".
void *send_message(t_object *to, long n, t_atom *atoms)
{
    switch (atoms[0].a_type) {
    case ATOMTYPE_SYMBOL:
        if (!atoms[0].a_w.w_sym)
            break;
        return typedmess(to, atoms[0].a_w.w_sym, n - 1, atoms + 1);
    case ATOMTYPE_LONG:
        return typedmess(to, n == 1 ? ps_int : ps_list, n, atoms);
    case ATOMTYPE_FLOAT:
        return typedmess(to, n == 1 ? ps_float : ps_list, n, atoms);
    default:
        break;
    }
    zun::error("badly formed message");
    return nullptr;
}

// Reading an atom array.
struct ArraySource {
    long n;
    const t_atom *atoms;
    long at = 0;

    static constexpr Form form = Form::atoms;
    // The atom under the cursor; false at the end.
    bool peek(t_atom *a) const
    {
        if (at >= n || atoms[at].a_type == ATOMTYPE_NONE)
            return false;
        *a = atoms[at];
        return true;
    }
    void advance() { at++; }
    void refresh() {}
};

// Reading packed storage. Positions are offsets, and the memory and bounds
// are fetched again for every atom, because a message sent may make the
// buffer under evaluation grow, move or shrink.
struct PackedSource {
    t_binbuf *buffer;     // when set, its storage and offsets are followed
    t_handle storage;
    long valoffset;
    long typepos = 0;
    long valuepos = 0;

    static constexpr Form form = Form::packed;

    void bounds(long *types, long *values) const
    {
        if (buffer) {
            *types = buffer->b_count;
            *values = buffer->b_used - buffer->b_valoffset;
            return;
        }
        long size = sysmem_handlesize(storage);
        *types = size;
        *values = size - valoffset;
    }
    bool peek(t_atom *a) const
    {
        if (!storage || !*storage)
            return false;
        long types, values;
        bounds(&types, &values);
        if (typepos < 0 || typepos >= types)
            return false;
        short type = (unsigned char)(*storage)[typepos];
        if (type == ATOMTYPE_NONE)
            return false;
        long size = binbuf_valuesize(type);
        if (size > 0 && valuepos + size > values)
            return false;
        *a = value_at(type);
        return true;
    }
    t_atom value_at(short type) const
    {
        const char *p = *storage + valoffset + valuepos;
        t_atom a{};
        a.a_type = type;
        if (type == ATOMTYPE_LONG || type == ATOMTYPE_DOLLAR) {
            memcpy(&a.a_w.w_long, p, sizeof(t_atom_long));
        } else if (type == ATOMTYPE_FLOAT) {
            double d;
            memcpy(&d, p, sizeof d);
            a.a_w.w_float = (t_atom_float)d;
        } else if (type == ATOMTYPE_SYMBOL || type == ATOMTYPE_DOLLSYM) {
            memcpy(&a.a_w.w_sym, p, sizeof(t_symbol *));
        } else if (type == ATOMTYPE_OBJECT) {
            memcpy(&a.a_w.w_obj, p, sizeof(t_object *));
        }
        return a;
    }
    void advance()
    {
        long size = binbuf_valuesize((unsigned char)(*storage)[typepos]);
        valuepos += size > 0 ? size : 0;
        typepos++;
    }
    void refresh()
    {
        if (buffer) {
            storage = buffer->b_storage;
            valoffset = buffer->b_valoffset;
        }
    }
};

// Passes over the rest of a message, up to (not past) its separator.
template <typename Source> void skip_message(Source &src)
{
    t_atom a;
    while (src.peek(&a) && a.a_type != ATOMTYPE_SEMI && a.a_type != ATOMTYPE_COMMA)
        src.advance();
}

// Passes over every message up to the next semicolon (not past it).
template <typename Source> void skip_to_semicolon(Source &src)
{
    t_atom a;
    while (src.peek(&a) && a.a_type != ATOMTYPE_SEMI)
        src.advance();
}

// Gathers one message into stack and sends it; the result, or null when
// the message was spoiled.
template <typename Source>
void *run_message(Source &src, t_object *to, const Args &args, t_atom *stack, long capacity, bool *sent)
{
    long n = 0;
    bool spoiled = false;
    t_atom a;
    for (; src.peek(&a) && a.a_type != ATOMTYPE_SEMI && a.a_type != ATOMTYPE_COMMA; src.advance()) {
        if (spoiled)
            continue;
        if (n >= capacity) {
            g_eval_ouchstring("Message stack overflow");
            spoiled = true;
        } else if (message_atom(Source::form, a, args, stack + n)) {
            n++;
        } else {
            spoiled = true;
        }
    }
    *sent = !spoiled && n > 0;
    return *sent ? send_message(to, n, stack) : nullptr;
}

template <typename Source>
void *evaluate(Source &src, const Args &args, t_object *receiver, t_atom *stack, long capacity)
{
    void *result = nullptr;
    Receiver to = receiver ? Receiver(receiver, nullptr) : Receiver();
    t_atom a;
    while (src.peek(&a)) {
        if (a.a_type == ATOMTYPE_SEMI || a.a_type == ATOMTYPE_COMMA) {
            if (a.a_type == ATOMTYPE_SEMI)
                to = {};
            src.advance();
            continue;
        }
        if (!to) {
            src.advance();
            to = name_receiver(Source::form, a, args);
            if (!to)
                skip_message(src);
            continue;
        }
        if (to.gone()) {
            // Freed by an earlier message: what was meant for it goes nowhere.
            zun::error("%s: no such object", sym_text(to.name));
            to = {};
            skip_to_semicolon(src);
            continue;
        }
        bool sent = false;
        void *r = run_message(src, to.object, args, stack, capacity, &sent);
        if (sent)
            result = r;
        src.refresh();
    }
    return result;
}

void *eval_buffer(t_binbuf *b, const Args &args, t_object *receiver, t_atom *stack, long capacity)
{
    if (!b || !stack)
        return nullptr;
    PackedSource src{b, b->b_storage, b->b_valoffset};
    return evaluate(src, args, receiver, stack, capacity);
}

void *eval_buffer(t_binbuf *b, const Args &args, t_object *receiver)
{
    auto stack = std::make_unique_for_overwrite<t_atom[]>(k_eval_stack_atoms);
    return eval_buffer(b, args, receiver, stack.get(), k_eval_stack_atoms);
}

} // namespace

t_eval_ouchfn g_eval_ouchstring = post_ouch;

void argpad(long argc, const t_atom *argv, long *outcount, t_atom *outv)
{
    atom_setlong(outv, (t_atom_long)__atomic_fetch_add(&g_zun_dollzerocount, 1, __ATOMIC_RELAXED));
    for (long i = 1; i <= k_eval_padded_args; i++) {
        if (argv && i <= argc)
            outv[i] = argv[i - 1];
        else
            atom_setlong(outv + i, 0);
    }
    if (outcount)
        *outcount = k_eval_padded_args + 1;
}

void *aeval(long n, t_atom *atoms, long argc, t_atom *argv, t_object *receiver)
{
    if (n <= 0 || !atoms)
        return nullptr;
    t_atom frame[k_eval_frame_atoms + 1] = {};
    t_atom *stack = atom_dynamic_start(frame, k_eval_frame_atoms + 1, n + 1);
    if (!stack)
        return nullptr;
    ArraySource src{n, atoms};
    void *result = evaluate(src, Args{argc, argv}, receiver, stack, n + 1);
    atom_dynamic_end(frame, stack);
    return result;
}

void *eval(t_handle storage, long valoffset, long argc, t_atom *argv, t_object *receiver)
{
    auto stack = std::make_unique_for_overwrite<t_atom[]>(k_eval_stack_atoms);
    return eval_internal(storage, valoffset, argc, argv, receiver, stack.get(), k_eval_stack_atoms);
}

void *eval_internal(t_handle storage, long valoffset, long argc, t_atom *argv, t_object *receiver,
                    t_atom *stack, long capacity)
{
    if (!storage || !stack || valoffset < 0)
        return nullptr;
    PackedSource src{nullptr, storage, valoffset};
    return evaluate(src, Args{argc, argv}, receiver, stack, capacity);
}

t_symbol *getdollsym(t_symbol *s, long argc, t_atom *argv)
{
    if (!s || !s->s_name || argc <= 0 || !argv)
        return nullptr;
    const char *text = s->s_name;
    if (text[0] < '0')
        return nullptr;
    long d = text[0] - '0';
    if (d > argc)
        return nullptr;
    return gensym((argument_text(argv[d]) + (text + 1)).c_str());
}

long ispound(const t_atom *a)
{
    if (!a || a->a_type != ATOMTYPE_SYMBOL)
        return 0;
    const char *s = sym_text(a->a_w.w_sym);
    return s[0] == '#' && s[1] >= '0' && s[1] <= '9' && !s[2];
}

void binbuf_valistinsert(t_binbuf *b, const char *types, va_list args)
{
    t_atom atoms[BINBUF_VINSERT_MAX];
    long n = 0;
    for (const char *p = types; p && *p; p++) {
        if (!strchr("lfso", *p))
            continue;
        if (n == BINBUF_VINSERT_MAX) {
            bug("binbuf_vinsert: more than %ld atoms", BINBUF_VINSERT_MAX);
            break;
        }
        t_atom *a = atoms + n++;
        switch (*p) {
        case 'l': atom_setlong(a, (t_atom_long)va_arg(args, long)); break;
        case 'f': atom_setfloat(a, va_arg(args, double)); break;
        case 's': atom_setsym(a, va_arg(args, t_symbol *)); break;
        default: atom_setobj(a, va_arg(args, void *)); break;
        }
    }
    binbuf_insert(b, nullptr, n, atoms);
}

void binbuf_vinsert(t_binbuf *b, const char *types, ...)
{
    va_list args;
    va_start(args, types);
    binbuf_valistinsert(b, types, args);
    va_end(args);
}

void *binbuf_eval(t_binbuf *b, long argc, t_atom *argv, t_object *receiver)
{
    t_atom padded[k_eval_padded_args + 1];
    argpad(argc, argv, nullptr, padded);
    return eval_buffer(b, Args{k_eval_padded_args, padded, 0}, receiver);
}

void *binbuf_eval_dynamic(t_binbuf *b, long argc, t_atom *argv, t_object *receiver, long stacksize)
{
    if (!b)
        return nullptr;
    if (stacksize <= 0)
        stacksize = b->b_used + 20;
    t_atom frame[k_eval_frame_atoms] = {};
    t_atom *stack = atom_dynamic_start(frame, k_eval_frame_atoms, stacksize);
    if (!stack)
        return nullptr;
    t_atom padded[k_eval_padded_args + 1];
    argpad(argc, argv, nullptr, padded);
    void *result = eval_buffer(b, Args{k_eval_padded_args, padded, 0}, receiver, stack, stacksize);
    atom_dynamic_end(frame, stack);
    return result;
}

void *binbuf_make(t_binbuf *b, long argc, t_atom *argv, t_object *receiver)
{
    long was = lockout_set(1);
    void *result = eval_buffer(b, Args{argc, argv}, receiver);
    lockout_set(was);
    return result;
}

void *binbuf_loadeval(t_binbuf *b, long argc, t_atom *argv, t_object *receiver)
{
    t_handle table = nullptr;
    long count = 0;
    if (binbuf_gethandle(b, &table, &count, gensym("table")) == 0) {
        // No table maker exists here: the values have nowhere to go.
        sysmem_freehandle(table);
        return nullptr;
    }
    return eval_buffer(b, Args{argc, argv}, receiver);
}
