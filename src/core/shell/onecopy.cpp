// The "onecopy" class and the routines that open a patcher file only once,
// showing the window it already has; and the application builder's hooks,
// which have nothing to build here but the extensions folder's copy.
#include "core/shell/onecopy.h"

#include "core/documents/lowload.h"
#include "core/files/paths/path.h"
#include "core/files/paths/path_file.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

t_class *s_onecopy_class = nullptr;

void onecopy_free(t_object *)
{
}

} // namespace

void onecopy_init(void)
{
    if (s_onecopy_class)
        return;
    t_class *c = class_new("onecopy", (method)onecopy_new, (method)onecopy_free, sizeof(t_object), nullptr, 0);
    if (c && class_register(gensym("box"), c) == ERR_NONE)
        s_onecopy_class = c;
}

t_object *onecopy_new(void)
{
    onecopy_init();
    return s_onecopy_class ? (t_object *)object_alloc(s_onecopy_class) : nullptr;
}

void *onecopy_fileload(const char *name, short path)
{
    void *x = fileload_unique(name, path, 0, 1);
    if (x)
        object_method(x, gensym("vis"));
    return x;
}

void *onecopy_stringload(const char *name)
{
    return stringload_unique(name, 1);   // it shows what it loads
}

void appbuilder_register(void *, const char *, long)
{
}

void appbuilder_keyword(void *, const char *, long)
{
}

long appbuilder_copyextensions(short destination)
{
    short extensions = 0;
    long err = path_getpath(path_getsupportpath(), "extensions", &extensions);
    if (err) {
        zun::error("error %d locating extensions folder", (int)err);
        return err;
    }
    short copy = 0;
    return path_copyfolder(extensions, destination, "extensions", 1, &copy);
}
