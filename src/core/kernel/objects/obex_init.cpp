// Start-up and shutdown of the object system: the shared method entries,
// the container classes, the class and registration name spaces, and the
// kernel classes every later layer relies on, made in a fixed order.
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/class_internal.h"

#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/string_object.h"

#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/hashtab_internal.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/containers/linklist_internal.h"
#include "core/kernel/objects/obex_tester.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/base/utils.h"
#include "core/kernel/containers/jsonreader.h"
#include "core/kernel/containers/jsonwriter.h"
#include "core/kernel/objects/register_internal.h"

#include <initializer_list>

// Brings the object system up once: obex_init fills the shared method entries, makes the list and
// table classes, opens the class and registration name spaces, and then creates the remaining
// kernel classes. A name space that cannot be made ends the sequence with -1, and the steps after
// it do not run.
static bool s_obex_started = false;
bool obex_ready(void)
{
    return s_obex_started;
}

static void make_shared_entries(void)
{
    // Each entry pairs a selector with its function and a type list that ends in 0; a list of just
    // 0 declares no typed arguments.
    g_mess_nonmethod = {gensym("nonmethod"), (method)method_false, {0}};
    g_mess_free = {gensym("free"), (method)object_free, {0}};
    g_mess_attr_getdump = {gensym("g_mess_attr_getdump"), (method)object_attr_getdump, {ATOMTYPE_GIMME, 0}};
    g_mess_attr_set = {gensym("g_mess_attr_setvalueof"), (method)object_attr_setvalueof, {ATOMTYPE_GIMME, 0}};
}

long obex_init(void)
{
    if (s_obex_started)
        return 0;
    s_obex_started = true;
    rand_setseed(0);
    rerand();
    make_shared_entries();
    // The results are dropped on purpose: the call matters only for entering these names in the
    // symbol table.
    for (const char *name : {"runtime_architecture", "CFM", "default", "object_clone", "methods", "stdargs", "all",
                             "time"})
        gensym(name);

    linklist_init();
    hashtab_init();
    class_init_namespaces();
    if (!class_namespaces_ready()) {
        zun::error("couldn't make class namespace");
        return -1;
    }
    // The list and table classes were made before the class name spaces existed, so they are filed
    // only now.
    t_symbol *nobox = gensym("nobox");
    class_register(nobox, g_linklist_class);
    class_register(nobox, g_hashtab_class);
    class_register(nobox, g_hashtab_entry_class);
    if (reg_object_init()) {
        zun::error("couldn't make registered object namespace");
        return -1;
    }
    atomarray_init();
    attr_init();
    method_object_init();
    object_reference_init();
    string_initclass();
    dictionary_initclass();
    jsonreader_initclass();
    jsonwriter_initclass();
    // Runs after attr_init and method_object_init because it creates attributes and also attaches
    // some to method objects.
    obex_tester_init();
    return 0;
}
