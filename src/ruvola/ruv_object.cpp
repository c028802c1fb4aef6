// Classes and objects of the video extension's stand-in, over the
// runtime's own: classes filed in the name space "ruvola", raw methods,
// offset attributes whose flags word is kept beside them (the runtime's
// attribute flags mean other things), named registration, and the error
// report of a frame.
#include "ruvola/ruv_object.h"

#include <unordered_map>

#include "core/kernel/base/post.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"
#include "ruvola/ruvola_internal.h"

// Maps the extension's C interface onto the runtime's classes, objects and registration, filing
// classes and names in one name space. ruv_init fills these symbols and registers the matrix and
// operator classes, and the calls that depend on them run it first, so no separate start-up call
// is needed. Objects are then made by class name through ruv_object_new_imp, with attributes as a
// special case because their flags are kept here in a table.
t_symbol *_ruv_sym_getinput, *_ruv_sym_getoutput, *_ruv_sym_ioproc, *_ruv_sym_getindex, *_ruv_sym_lock,
    *_ruv_sym_getinfo, *_ruv_sym_setinfo, *_ruv_sym_getdata, *_ruv_sym_clear, *_ruv_sym_frommatrix,
    *_ruv_sym_getinputlist, *_ruv_sym_getoutputlist, *_ruv_sym_matrix_calc;
// The element types are told apart by comparing these addresses. They are null until ruv_init has
// run.
t_symbol *_ruv_sym_char, *_ruv_sym_long, *_ruv_sym_float32, *_ruv_sym_float64;
t_symbol *_ruv_sym_ruv_mop, *_ruv_sym_ruv_attr_offset, *_ruv_sym_ruv_matrix;

namespace {

// The flags word of each attribute made here.
std::unordered_map<const void *, long> &attr_flags()
{
    // A static inside the function is built on first use, so the order in which static objects are
    // set up does not matter.
    static std::unordered_map<const void *, long> flags;
    return flags;
}

// The words come in a fixed order: name, type, flags, getter, setter, offset. All six are read
// before the name is tested, so the caller must pass them all.
void *attr_offset_from(void *const *words)
{
    const auto *name = static_cast<const char *>(words[0]);
    auto *type = static_cast<t_symbol *>(words[1]);
    const auto flags = long(t_ptr_int(words[2]));
    auto get = reinterpret_cast<method>(words[3]), set = reinterpret_cast<method>(words[4]);
    const auto offset = long(t_ptr_int(words[5]));
    // The runtime receives 0 for flags, since it would read the bits differently. The given word
    // goes into the table under the attribute's address, replacing an earlier entry there.
    t_attr *attr = name ? attr_offset_new(name, type, 0, get, set, offset) : nullptr;
    if (attr)
        attr_flags()[attr] = flags;
    return attr;
}

} // namespace

namespace ruvola {

t_symbol *name_space()
{
    static t_symbol *s = gensym("ruvola");
    return s;
}

} // namespace ruvola

void ruv_init(void)
{
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so a call that comes back here during the set-up returns at
    // once.
    done = true;
    struct Named {
        t_symbol **sym;
        const char *name;
    };
    const Named names[] = {
        {&_ruv_sym_getinput, "getinput"},       {&_ruv_sym_getoutput, "getoutput"},
        {&_ruv_sym_ioproc, "ioproc"},           {&_ruv_sym_getindex, "getindex"},
        {&_ruv_sym_lock, "lock"},               {&_ruv_sym_getinfo, "getinfo"},
        {&_ruv_sym_setinfo, "setinfo"},         {&_ruv_sym_getdata, "getdata"},
        {&_ruv_sym_clear, "clear"},             {&_ruv_sym_frommatrix, "frommatrix"},
        {&_ruv_sym_getinputlist, "getinputlist"}, {&_ruv_sym_getoutputlist, "getoutputlist"},
        {&_ruv_sym_matrix_calc, "matrix_calc"}, {&_ruv_sym_char, "char"},
        {&_ruv_sym_long, "long"},               {&_ruv_sym_float32, "float32"},
        {&_ruv_sym_float64, "float64"},         {&_ruv_sym_ruv_mop, "ruv_mop"},
        {&_ruv_sym_ruv_attr_offset, "ruv_attr_offset"}, {&_ruv_sym_ruv_matrix, "ruv_matrix"},
    };
    // Symbols come before the classes, so that they are ready by the time a matrix or operator can
    // be made.
    for (const Named &n : names)
        *n.sym = gensym(n.name);
    ruvola::matrix_initclass();
    ruvola::mop_initclass();
}

void *ruv_class_new(const char *name, method mnew, method mfree, long size, short type, ...)
{
    ruv_init();
    // ATOMTYPE_CANT passes the constructor its arguments raw. With another type the class is
    // declared without argument types. Either way the arguments after type are not read.
    if (type == ATOMTYPE_CANT)
        return class_new(name, mnew, mfree, size, nullptr, ATOMTYPE_CANT, 0);
    return class_new(name, mnew, mfree, size, nullptr, 0);
}

t_ruv_err ruv_class_addmethod(void *c, method m, const char *name, short type, ...)
{
    ruv_init();
    // Anything but ATOMTYPE_GIMME is bound as a raw method, so a method declared with, say, a long
    // is still called with unconverted words.
    return class_addmethod(static_cast<t_class *>(c), m, name, type == ATOMTYPE_GIMME ? ATOMTYPE_GIMME : ATOMTYPE_CANT, 0);
}

t_ruv_err ruv_class_addattr(void *c, void *attr)
{
    ruv_init();
    return class_addattr(static_cast<t_class *>(c), static_cast<t_object *>(attr));
}

t_ruv_err ruv_class_addadornment(void *c, void *o)
{
    ruv_init();
    return class_addadornment(static_cast<t_class *>(c), static_cast<t_object *>(o));
}

void *ruv_class_adornment_get(void *c, t_symbol *classname)
{
    ruv_init();
    return class_adornment_get(static_cast<t_class *>(c), classname);
}

t_ruv_err ruv_class_register(void *c)
{
    ruv_init();
    // Filing under this name space is what lets ruv_class_findbyname and ruv_object_new_imp look
    // the class up by name.
    return class_register(ruvola::name_space(), static_cast<t_class *>(c));
}

void *ruv_class_findbyname(t_symbol *name)
{
    ruv_init();
    return class_findbyname(ruvola::name_space(), name);
}

void *ruv_object_new_imp(void *, t_symbol *classname, void *const *words)
{
    ruv_init();
    // Offset attributes are not built from a class in the name space, so they are caught before
    // the general lookup. The first parameter is ignored.
    if (classname == _ruv_sym_ruv_attr_offset)
        return attr_offset_from(words);
    return object_new_imp(ruvola::name_space(), classname, words);
}

void *ruv_object_alloc(void *c)
{
    ruv_init();
    return object_alloc(static_cast<t_class *>(c));
}

void ruv_object_free(void *x)
{
    // Null is accepted and ignored, so callers need not test first.
    if (x)
        object_free(x);
}

void *ruv_object_method_imp(void *x, t_symbol *s, void *const *words)
{
    ruv_init();
    return object_method_imp(x, s, words);
}

long ruv_attr_getflags(void *attr)
{
    // An attribute not made here gives 0, the same answer as one made with no flags. A find is
    // used because indexing the map would add an entry for each unknown address.
    auto found = attr_flags().find(attr);
    return found == attr_flags().end() ? 0 : found->second;
}

t_symbol *ruv_object_register(void *x, t_symbol *name)
{
    ruv_init();
    if (!x)
        return nullptr;
    // The name chosen here is returned, which is how the caller learns it.
    if (!name)
        name = symbol_unique();
    // Success means the runtime hands back x itself. Any other result gives null, so a non-null
    // return is the name x is registered under.
    return object_register(ruvola::name_space(), name, x) == x ? name : nullptr;
}

void *ruv_object_findregistered(t_symbol *name)
{
    ruv_init();
    return name ? object_findregistered(ruvola::name_space(), name) : nullptr;
}

t_ruv_err ruv_object_unregister(void *x)
{
    return object_unregister(x);
}

void ruv_error_code(void *x, t_ruv_err code)
{
    // The code is shown both as a number and as four characters, highest byte first: 0x41424344
    // gives ABCD.
    char text[5];
    for (int k = 0; k < 4; ++k) {
        const char c = char((unsigned long)code >> (24 - 8 * k));
        // Bytes outside printable ASCII become dots, so -1 gives four dots. The test holds whether
        // char is signed or not, as 0xFF is then -1 or 255, both outside the range.
        text[k] = c >= 32 && c < 127 ? c : '.';
    }
    text[4] = 0;
    // The mask keeps the low 32 bits, so a negative code prints as eight digits where long is 64
    // bits wide.
    object_error(static_cast<t_object *>(x), "error 0x%08lX (%s)", (unsigned long)code & 0xFFFFFFFFul, text);
}
