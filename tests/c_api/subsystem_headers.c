// Compiled as C11: every public header of the scheduler, the file layer, the
// documents library, the containers, the JSON reader and writer, deferred calls and start-up, with
// the subsystems' face headers and the video extension's stand-in, and a few
// calls through them, so that a plug-in written in C can use them.
#include "core/kernel/containers/atomarray.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/hashtab.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/containers/multigraph.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/containers/quickmap.h"
#include "core/kernel/containers/dict.h"
#include "core/kernel/objects/globalsymbol.h"
#include "core/kernel/base/ieee80.h"
#include "core/sched/sysdateformat.h"
#include "core/kernel/containers/string_object.h"
#include "core/files/files.h"
#include "core/files/io/asyncfile.h"
#include "core/files/io/filedialog.h"
#include "core/files/paths/fileref.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/filewatcher.h"
#include "core/files/search/classproperty.h"
#include "core/files/search/loader.h"
#include "core/files/search/locatefile.h"
#include "core/files/search/nametab.h"
#include "core/files/io/obfile.h"
#include "core/files/paths/path.h"
#include "core/files/paths/path_file.h"
#include "core/files/search/pathcache.h"
#include "core/files/search/pathlist.h"
#include "core/files/io/sysfile.h"
#include "core/xml/xmltree.h"
#include "core/xml/xmltree_io.h"
#include "jpatcherlib/web/jweb_history.h"
#include "core/files/io/sndfile.h"
#include "core/files/io/textpreferences.h"
#include "core/files/collectives/xpcoll.h"
#include "core/files/paths/zunversion.h"
#include "core/files/services/sysprocess.h"
#include "core/files/services/sysshmem.h"
#include "ruvola/ruv_matrix.h"
#include "ruvola/ruv_mop.h"
#include "ruvola/ruv_object.h"
#include "ruvola/ruvola.h"
#include "ruvola/zun_ruv.h"
#include "zunremote/remoteobject.h"
#include "zunremote/zunserver.h"
#include "core/documents/documents.h"
#include "core/documents/dependencylist.h"
#include "core/documents/jpatcher_dependencylist.h"
#include "core/documents/lowload.h"
#include "core/documents/startup_load.h"
#include "midisystem/midiobjects.h"
#include "midisystem/sysmidi.h"
#include "core/kernel/kernel.h"
#include "core/kernel/objects/object.h"
#include "core/sched/clock.h"
#include "core/sched/patcher_default.h"
#include "core/sched/qelem.h"
#include "core/sched/sched.h"
#include "core/sched/scheduler.h"
#include "core/sched/sysparallel.h"
#include "core/sched/sysqelem.h"
#include "core/sched/zundebug.h"
#include "core/sched/scheduling.h"
#include "core/shell/startup.h"
#include "core/shell/settings/fontmap.h"
#include "core/shell/onecopy.h"
#include "core/sched/defer.h"
#include "core/kernel/messages/proxy.h"
#include "core/sched/schedule.h"
#include "core/sched/itmlib/itm.h"
#include "core/sched/itmlib/itm_units.h"
#include "core/sched/itmlib/time.h"
#include "core/kernel/containers/jsonreader.h"
#include "core/kernel/containers/jsonwriter.h"
#include "system/machoglue.h"
#include "core/sched/timebase.h"

#include <string.h>

#include "c_api.h"
#include "subsystem_records.h"

// Counts the firings of a clock whose owner is the counter.
static void clock_fired(void *owner)
{
    (*(int *)owner)++;
}

// Two clocks set for now: the one unset before the poll never fires, the
// other fires once; both can be set and freed from C.
static void clock_made_and_unset(void)
{
    int kept_fired = 0, unset_fired = 0;
    t_clock *kept = clock_new(&kept_fired, (method)clock_fired);
    t_clock *unset = clock_new(&unset_fired, (method)clock_fired);
    if (!C_API_CHECK(kept && unset))
        return;
    C_API_CHECK(unset->c_state == CLOCK_STATE_UNSET);
    clock_delay(kept, 0);
    clock_delay(unset, 0);
    C_API_CHECK(unset->c_state == CLOCK_STATE_SET);
    clock_unset(unset);
    C_API_CHECK(unset->c_state == CLOCK_STATE_UNSET);
    sched_takepoll();   // the poll that leaves the scheduler's time as it is
    C_API_CHECK(kept_fired == 1 && unset_fired == 0);
    clock_free(kept);
    clock_free(unset);
}

// The program's folder named again by its parent and its own name gives the
// same identifier, and its path name leads back to it. The C form of FOURCC
// gives the codes the file-type table holds.
static void path_from_folder_name(void)
{
    short app = path_getapppath();
    if (!C_API_CHECK(app < 0))
        return;
    char name[MAX_FILENAME_CHARS];
    short parent = 0;
    C_API_CHECK(path_getname(app, name, &parent) == 0);
    C_API_CHECK(parent < 0 && name[0] != 0);
    short again = 0;
    C_API_CHECK(path_getpath(parent, name, &again) == 0);
    C_API_CHECK(again == app);

    char pathname[MAX_PATH_CHARS];
    char file[MAX_FILENAME_CHARS];
    short found = 0;
    C_API_CHECK(path_topathname(app, NULL, pathname) == 0);
    C_API_CHECK(path_frompathname(pathname, &found, file) == 0);
    C_API_CHECK(found == app && file[0] == 0);
    C_API_CHECK(FOURCC('T', 'E', 'X', 'T') == 0x54455854u);
    C_API_CHECK(fileformat_suffixtotype(gensym(".txt")) == FOURCC('T', 'E', 'X', 'T'));
}

// The program's folder is on the search list, the default folder stands for
// identifier 0, and a file of it is found by its name through the look-up.
static void search_list_from_c(void)
{
    short app = path_getapppath();
    C_API_CHECK(path_inlist(*path_searchlist(), app) == 1);
    C_API_CHECK(defvolume() == path_getdefault());
    C_API_CHECK(path_listcount(*path_searchlist()) >= 1);
    t_fourcc types[6];
    short count = 0;
    typelist_make(types, TYPELIST_PATCHERS, &count);
    C_API_CHECK(count == 3 && types[0] == FOURCC('J', 'S', 'O', 'N'));
    char name[MAX_PATH_CHARS] = "c_api";
    short path = 0;
    t_fourcc type = 0;
    C_API_CHECK(locatefile_extended(name, &path, &type, NULL, 0) == 0 && path == app);
}

// A dictionary written as JSON text and read back into another holds the
// same values; the reader turns a JSON array into an atom array.
static void dictionary_through_json(void)
{
    t_dictionary *d = dictionary_new();
    t_dictionary *back = dictionary_new();
    if (!C_API_CHECK(d && back))
        return;
    t_atom list[2];
    atom_setlong(list, 3);
    atom_setsym(list + 1, gensym("four"));
    C_API_CHECK(dictionary_appendlong(d, gensym("n"), 7) == ERR_NONE);
    C_API_CHECK(dictionary_appendsym(d, gensym("s"), gensym("hello")) == ERR_NONE);
    C_API_CHECK(dictionary_appendatoms(d, gensym("l"), 2, list) == ERR_NONE);

    t_handle text = NULL;
    C_API_CHECK(dictionary_serializeblob(d, &text) == ERR_NONE);
    if (!C_API_CHECK(text != NULL && strstr(*text, "\"n\" : 7") != NULL))
        return;
    C_API_CHECK(dictionary_deserializeblob(back, (long)strlen(*text), *text) == ERR_NONE);
    t_atom_long n = 0;
    t_symbol *s = NULL;
    long ac = 0;
    t_atom *av = NULL;
    C_API_CHECK(dictionary_getlong(back, gensym("n"), &n) == ERR_NONE && n == 7);
    C_API_CHECK(dictionary_getsym(back, gensym("s"), &s) == ERR_NONE && s == gensym("hello"));
    if (C_API_CHECK(dictionary_getatoms(back, gensym("l"), &ac, &av) == ERR_NONE && ac == 2))
        C_API_CHECK(atom_getlong(av) == 3 && atom_getsym(av + 1) == gensym("four"));
    C_API_CHECK(dictionary_getentrycount(back) == 3);

    t_object *reader = jsonreader_new();
    t_atom parsed;
    if (C_API_CHECK(jsonreader_parse(reader, "[ 1, 2.5, \"x\" ]", &parsed) == ERR_NONE)) {
        C_API_CHECK(atomarray_getsize((t_atomarray *)parsed.a_w.w_obj) == 3);
        object_free(parsed.a_w.w_obj);
    }
    object_free(reader);

    sysmem_freehandle(text);
    object_free(back);
    object_free(d);
}

static int s_deferred;

static void deferred_call(void *ob, t_symbol *s, short argc, t_atom *argv)
{
    (void)ob;
    (void)s;
    if (argc == 1 && atom_getlong(argv) == 42)
        s_deferred++;
}

// A call deferred to the back of the main-thread queue runs at the queue's
// next passes, once, with its own copy of the atoms.
static void deferred_call_queued(void)
{
    t_atom arg;
    atom_setlong(&arg, 42);
    s_deferred = 0;
    C_API_CHECK(defer_low(NULL, (method)deferred_call, gensym("go"), 1, &arg) != NULL);
    atom_setlong(&arg, 0);   // the queued call keeps the value it was given
    C_API_CHECK(s_deferred == 0);
    for (int pass = 0; pass < 100 && !s_deferred; pass++)
        sched_dequeue();
    C_API_CHECK(s_deferred == 1);
    sched_dequeue();
    C_API_CHECK(s_deferred == 1);
}

// Every record has the size C++ gives it.
static void check_layouts(void)
{
#define C_API_SAME_SIZE(type) \
    c_api_check(sizeof(type) == c_api_cxx_sizeof(#type), "C and C++ size of " #type, __FILE__, __LINE__);
    C_API_SUBSYSTEM_RECORDS(C_API_SAME_SIZE)
#undef C_API_SAME_SIZE
}

// A two-way map answers from both sides, and forgets a dropped pair.
static void quickmap_both_ways(void)
{
    static int a, b;
    t_quickmap *m = quickmap_new();
    void *found = NULL;
    C_API_CHECK(m != NULL);
    quickmap_add(m, &a, &b);
    C_API_CHECK(quickmap_lookup_key1(m, &a, &found) == 0 && found == &b);
    C_API_CHECK(quickmap_lookup_key2(m, &b, &found) == 0 && found == &a);
    quickmap_drop(m, &a, &b);
    C_API_CHECK(quickmap_lookup_key1(m, &a, &found) != 0);
    object_free((t_object *)m);
}

// A keyed list and a keyed array made, filled and read from C, and an AIFF
// rate converted.
static void keyed_containers(void)
{
    t_atom array;
    t_atom_long v = 0;
    long count = 0;
    unsigned char rate[10];
    struct linklist *x = dict_new(NULL);
    C_API_CHECK(x != NULL);
    dict_appendlong(x, "n", 5);
    C_API_CHECK(dict_getlong(x, "n", &v) == 0 && v == 5);
    C_API_CHECK(dictarray_new(1, NULL, &array) != NULL);
    dictarray_setlong(&array, 2, 7);
    C_API_CHECK(dictarray_getlength(&array, &count) == 0 && count == 3);
    dict_appendatom(x, "a", &array);
    C_API_CHECK(dict_entryisarray(x, gensym("a")) == 1);
    object_free((t_object *)x);
    double_to_ieee_80(44100.0, rate);
    C_API_CHECK(rate[0] == 0x40 && rate[1] == 0x0E && ieee_80_to_double(rate) == 44100.0);
}

int c_api_subsystems(void)
{
    int before = c_api_failures();
    check_layouts();
    C_API_CHECK(sysmidi_inchans() == 16 * sysmidi_numinports());
    clock_made_and_unset();
    path_from_folder_name();
    search_list_from_c();
    dictionary_through_json();
    deferred_call_queued();
    quickmap_both_ways();
    keyed_containers();
    return c_api_failures() - before;
}
