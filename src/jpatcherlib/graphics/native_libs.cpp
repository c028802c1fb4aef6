// The platform's text and image libraries, opened on first use: native
// text, the text engine's contexts and the image importer call them.
#include "jpatcherlib/graphics/native_libs_internal.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

// The libraries opened, by soname, each looked up in turn for a call.
class Opened {
public:
    Opened(std::initializer_list<const char *> sonames)
    {
        for (const char *soname : sonames) {
            void *lib = dlopen(soname, RTLD_NOW | RTLD_LOCAL);   // kept open for the whole run
            if (!lib)
                fail(soname, dlerror());
            libs_[count_++] = lib;
        }
    }

    template <class T> void find(T &slot, const char *name) const
    {
        for (int i = 0; i < count_ && !slot; i++)
            slot = reinterpret_cast<T>(dlsym(libs_[i], name));
        if (!slot)
            fail(name, "not found in its library");
    }

private:
    [[noreturn]] static void fail(const char *what, const char *why)
    {
        std::fprintf(stderr, "zun: %s: %s\n", what, why ? why : "cannot be opened");
        std::abort();
    }

    void *libs_[4] = {};
    int count_ = 0;
};

#define ZUN_NATIVE_FIND(name) opened.find(lib.name, #name);

NativeGlib open_glib()
{
    Opened opened{"libgobject-2.0.so.0", "libglib-2.0.so.0"};
    NativeGlib lib;
    ZUN_NATIVE_GLIB_CALLS(ZUN_NATIVE_FIND)
    ZUN_NATIVE_GLIB_DATA(ZUN_NATIVE_FIND)
    return lib;
}

NativeText open_text()
{
    Opened opened{"libpango-1.0.so.0", "libpangocairo-1.0.so.0", "libpangoft2-1.0.so.0", "libcairo.so.2"};
    NativeText lib;
    ZUN_NATIVE_TEXT_CALLS(ZUN_NATIVE_FIND)
    return lib;
}

NativePixbuf open_pixbuf()
{
    Opened opened{"libgdk_pixbuf-2.0.so.0"};
    NativePixbuf lib;
    ZUN_NATIVE_PIXBUF_CALLS(ZUN_NATIVE_FIND)
    return lib;
}

#undef ZUN_NATIVE_FIND

} // namespace

const NativeGlib &native_glib()
{
    static const NativeGlib lib = open_glib();
    return lib;
}

const NativeText &native_text()
{
    static const NativeText lib = open_text();
    return lib;
}

const NativePixbuf &native_pixbuf()
{
    static const NativePixbuf lib = open_pixbuf();
    return lib;
}
