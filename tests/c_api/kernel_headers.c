// The kernel's public headers seen from C: every header of the base,
// objects and messages rooms, a class written in C that answers typed
// messages and sends through a cord, raw calls through the C forms of
// object_new and object_method, and the records' layout against C++'s.
#include <stddef.h>
#include <string.h>

#include "c_api.h"

#include "core/kernel/base/byteorder.h"
#include "core/kernel/base/charset.h"
#include "core/kernel/base/console.h"
#include "core/kernel/base/fontinfo.h"
#include "core/kernel/threads/critical.h"
#include "core/kernel/memory/kernutils.h"
#include "core/kernel/base/legacycolor.h"
#include "core/kernel/base/lockout.h"
#include "core/kernel/memory/memoryheap.h"
#include "core/kernel/base/post.h"
#include "core/kernel/base/quittask.h"
#include "core/kernel/base/strings.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/threads/systhread.h"
#include "core/kernel/base/types.h"
#include "core/kernel/base/utils.h"
#include "core/kernel/messages/assist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/messages/atombuf.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/messages/binbuf_binary.h"
#include "core/kernel/messages/binbuf_eval.h"
#include "core/kernel/messages/connection.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/lexer.h"
#include "core/kernel/messages/msg_debug.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/messages/toolfile.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/common_symbols.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/obex_tester.h"
#include "core/kernel/objects/patcher.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/object_call.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"

// Sizes the plug-in interface fixes whatever the language.
_Static_assert(sizeof(t_atom) == 16, "an atom is a type code and a pointer-sized word");
_Static_assert(sizeof(t_object) == 32, "the object header is four words");

// ---- A counter written in C: "int" and "float" store, "bang" counts up and
// sends the count out of its outlet, "add" is a raw call.

typedef struct {
    t_object ob;
    t_atom_long count;
    double last_float;
    void *out;
} t_counter;

static t_class *s_counter_class;

static void *counter_new(t_symbol *s, long ac, t_atom *av)
{
    (void)s;
    t_counter *x = (t_counter *)object_alloc(s_counter_class);
    if (!x)
        return NULL;
    x->count = ac > 0 ? atom_getlong(av) : 0;
    x->out = intout(x);
    return x;
}

static void counter_int(t_counter *x, t_atom_long n)
{
    x->count = n;
}

static void counter_float(t_counter *x, double f)
{
    x->last_float = f;
}

static void counter_bang(t_counter *x)
{
    outlet_int(x->out, ++x->count);
}

static void *counter_add(t_counter *x, t_ptr_int a, t_ptr_int b)
{
    return (void *)(x->count + a + b);
}

static void counter_setup(void)
{
    t_class *c = class_new("c_api_counter", (method)counter_new, NULL, sizeof(t_counter), NULL,
                           ATOMTYPE_GIMME, 0);
    class_addmethod(c, (method)counter_int, "int", ATOMTYPE_LONG, 0);
    class_addmethod(c, (method)counter_float, "float", ATOMTYPE_FLOAT, 0);
    class_addmethod(c, (method)counter_bang, "bang", 0);
    class_addmethod(c, (method)counter_add, "add", ATOMTYPE_CANT, 0);
    C_API_CHECK(class_register(gensym("nobox"), c) == ERR_NONE);
    s_counter_class = c;
}

static t_counter *counter_make(t_atom_long start)
{
    t_atom arg;
    atom_setlong(&arg, start);
    return (t_counter *)object_new_typed(gensym("nobox"), gensym("c_api_counter"), 1, &arg);
}

// Typed messages reach the methods converted to their types; a cord carries
// a count from one counter to the other; an unknown message is an error.
static void check_messages(void)
{
    t_counter *from = counter_make(41);
    t_counter *to = counter_make(0);
    if (!C_API_CHECK(from && to))
        return;
    C_API_CHECK(from->count == 41);
    C_API_CHECK(outlet_add(from->out, &to->ob) == 0);
    typedmess(&from->ob, gensym("bang"), 0, NULL);
    C_API_CHECK(to->count == 42);

    C_API_CHECK(object_method_double(to, gensym("float"), 2.5, NULL) == ERR_NONE);
    C_API_CHECK(to->last_float == 2.5);
    t_atom three;
    atom_setfloat(&three, 3.75);
    typedmess(&to->ob, gensym("int"), 1, &three);   // a float for a long: truncated
    C_API_CHECK(to->count == 3);

    long errors = errorcount_get();
    post("c_api: a plain line from C");
    C_API_CHECK(errorcount_get() == errors);
    C_API_CHECK(typedmess(&to->ob, gensym("c_api_nonesuch"), 0, NULL) == NULL);
    C_API_CHECK(errorcount_get() == errors + 1);

    C_API_CHECK(object_free(from) == ERR_NONE);
    C_API_CHECK(object_free(to) == ERR_NONE);
}

// object_new and object_method pad their raw words to sixteen, null after
// the last one given.
static void check_raw_calls(void)
{
    t_counter *x = counter_make(10);
    if (!C_API_CHECK(x != NULL))
        return;
    C_API_CHECK((t_ptr_int)object_method(x, gensym("add"), 30, 2) == 42);
    C_API_CHECK((t_ptr_int)object_method(x, gensym("add"), -10) == 0);
    object_free(x);

    // A kernel class made with raw arguments: Mac Roman 0x8A is a-umlaut.
    t_object *conv = (t_object *)object_new(gensym("nobox"), gensym("charset_converter"), gensym("macroman"),
                                            gensym("utf-8"));
    if (!C_API_CHECK(conv != NULL))
        return;
    char *out = NULL;
    long outlen = 0;
    t_err err = (t_err)(t_ptr_int)object_method(conv, gensym("convert"), "\x8A", 1L, &out, &outlen);
    C_API_CHECK(err == ERR_NONE);
    C_API_CHECK(outlen == 2 && out && memcmp(out, "\xC3\xA4", 2) == 0);
    sysmem_freeptr(out);
    object_free(conv);
}

// Symbols, atoms, a message buffer, an atom text and the binary message
// format through the C headers.
static void check_values(void)
{
    C_API_CHECK(gensym("c_api") == gensym("c_api"));
    C_API_CHECK(strcmp(gensym("c_api")->s_name, "c_api") == 0);

    t_binbuf *b = binbuf_new();
    if (!C_API_CHECK(b != NULL))
        return;
    char text[] = "set 1 2.5 foo;";
    char *p = text;
    C_API_CHECK(binbuf_text(b, &p, (long)strlen(text)) == 0);
    C_API_CHECK(binbuf_countatoms(b) == 5);
    t_atom first;
    C_API_CHECK(binbuf_firstatom(b, &first) == 0 && atom_getsym(&first) == gensym("set"));
    freeobject((t_object *)b);

    t_atom atoms[3];
    atom_setlong(atoms, 7);
    atom_setfloat(atoms + 1, 0.5);
    atom_setsym(atoms + 2, gensym("bar"));
    char *written = NULL;
    long size = 0;
    C_API_CHECK(atom_gettext(3, atoms, &size, &written, 0) == ERR_NONE);
    C_API_CHECK(written && strcmp(written, "7 0.5 bar") == 0);
    sysmem_freeptr(written);

    // The same atoms in the binary message format, through a tool file on a block.
    t_handle block = sysmem_newhandle(0);
    C_API_CHECK(bf_writetohandle(block) == 0);
    for (int i = 0; i < 3; i++)
        bf_putatom(atoms + i);
    C_API_CHECK(bf_closewrite() == 0);
    static const char expected[] = {2, 0, 0, 0, 0x57, 0x24, 0, 0, 0, 0x3F, 0x70, 'b', 'a', 'r', 0};
    C_API_CHECK(sysmem_handlesize(block) == (long)sizeof expected && memcmp(*block, expected, sizeof expected) == 0);
    t_toolfile *t = toolfile_fromhandle(block, sysmem_handlesize(block));
    C_API_CHECK(toolfile_getc(t) == 2);
    freeobject((t_object *)t);
    sysmem_freehandle(block);
}

// Every record has the size C++ gives it.
static void check_layouts(void)
{
#define C_API_SAME_SIZE(type) \
    c_api_check(sizeof(type) == c_api_cxx_sizeof(#type), "C and C++ size of " #type, __FILE__, __LINE__);
    C_API_KERNEL_RECORDS(C_API_SAME_SIZE)
#undef C_API_SAME_SIZE
}

int c_api_kernel(void)
{
    int before = c_api_failures();
    counter_setup();
    check_layouts();
    check_values();
    check_messages();
    check_raw_calls();
    return c_api_failures() - before;
}
