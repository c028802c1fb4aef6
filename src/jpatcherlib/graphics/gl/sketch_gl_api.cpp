// The sketch's OpenGL table: OSMesa and GLU opened on the first context,
// every entry a call that does nothing until then.
#define SKETCH_GL_API_NO_NAMES 1   // the table is filled here by the functions' own names
#include "jpatcherlib/graphics/gl/sketch_gl_api_internal.h"

#include <dlfcn.h>

#include <type_traits>

namespace {

// A call of the entry's type that does nothing and answers 0.
template <typename F> struct Idle;
template <typename R, typename... A> struct Idle<R (*)(A...)> {
    static R call(A...)
    {
        if constexpr (!std::is_void_v<R>)
            return R{};
    }
};

t_sketch_gl_api idle_table()
{
    t_sketch_gl_api t;
#define SKETCH_GL_IDLE(name) t.name = &Idle<decltype(&::name)>::call;
    SKETCH_GL_FUNCTIONS(SKETCH_GL_IDLE)
    SKETCH_GLU_FUNCTIONS(SKETCH_GL_IDLE)
    SKETCH_OSMESA_FUNCTIONS(SKETCH_GL_IDLE)
#undef SKETCH_GL_IDLE
    t.glWindowPos2i = &Idle<void (*)(GLint, GLint)>::call;
    return t;
}

enum class State { untried, loaded, failed };
State s_state = State::untried;
std::string s_why;

template <typename F> bool resolve(void *lib, const char *name, F &slot, std::string &why)
{
    if (void *p = dlsym(lib, name)) {
        slot = reinterpret_cast<F>(p);
        return true;
    }
    why = std::string("no ") + name;
    return false;
}

bool load(std::string &why)
{
    void *osmesa = dlopen("libOSMesa.so.8", RTLD_NOW | RTLD_GLOBAL);
    if (!osmesa) {
        why = dlerror();
        return false;
    }
    void *glu = dlopen("libGLU.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!glu) {
        why = dlerror();
        return false;
    }
    t_sketch_gl_api t = g_sketch_gl;
    bool ok = true;
#define SKETCH_GL_RESOLVE_OSMESA(name) ok = ok && resolve(osmesa, #name, t.name, why);
#define SKETCH_GL_RESOLVE_GLU(name) ok = ok && resolve(glu, #name, t.name, why);
    SKETCH_GL_FUNCTIONS(SKETCH_GL_RESOLVE_OSMESA)
    SKETCH_OSMESA_FUNCTIONS(SKETCH_GL_RESOLVE_OSMESA)
    SKETCH_GLU_FUNCTIONS(SKETCH_GL_RESOLVE_GLU)
    SKETCH_GL_RESOLVE_OSMESA(glWindowPos2i)
#undef SKETCH_GL_RESOLVE_OSMESA
#undef SKETCH_GL_RESOLVE_GLU
    if (ok)
        g_sketch_gl = t;   // all or nothing: a half-filled table would call into nowhere
    return ok;
}

} // namespace

t_sketch_gl_api g_sketch_gl = idle_table();

bool sketch_gl_load(std::string *why)
{
    if (s_state == State::untried)
        s_state = load(s_why) ? State::loaded : State::failed;
    if (why)
        *why = s_why;
    return s_state == State::loaded;
}
