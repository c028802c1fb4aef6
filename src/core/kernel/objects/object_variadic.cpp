// The C variadic entries of the raw calls, object_method and object_new,
// which compiled plug-ins reach through the API stub library under those
// names. Inside the runtime the same calls are C++ templates (and C macros)
// that gather the words themselves; these read the sixteen pointer-sized
// words from the argument list and hand them on. Floats never travel as
// raw words.
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"

#include <cstdarg>

// Declared here only: runtime code keeps calling the templates.
extern "C" void *object_method(void *x, t_symbol *s, ...);
extern "C" void *object_new(t_symbol *name_space, t_symbol *classname, ...);

namespace {

struct Words {
    void *w[RAW_ARGS_MAX];
};

Words read_words(va_list ap)
{
    Words words;
    for (void *&w : words.w)
        w = va_arg(ap, void *);
    return words;
}

} // namespace

void *object_method(void *x, t_symbol *s, ...)
{
    va_list ap;
    va_start(ap, s);
    Words words = read_words(ap);
    va_end(ap);
    return object_method_imp(x, s, words.w);
}

void *object_new(t_symbol *name_space, t_symbol *classname, ...)
{
    va_list ap;
    va_start(ap, classname);
    Words words = read_words(ap);
    va_end(ap);
    return object_new_imp(name_space, classname, words.w);
}
