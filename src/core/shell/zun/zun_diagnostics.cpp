// The zun object's diagnostics, which post to the console (memory counts,
// symbols, dates, classes, properties, modifier keys, the DSP status), the
// jargon shown in the clue window, the test dialog and the load-bang hold.
#include "core/shell/zun/zun_commands_internal.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/documents/lowload.h"
#include "core/files/collectives/xpcoll.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/path.h"
#include "core/files/search/classproperty.h"
#include "core/kernel/memory/kernutils.h"
#include "core/kernel/base/post.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/legacy.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/dialogs/jdialog.h"
#include "core/shell/pluginlib.h"
#include "jpatcherlib/patcher/dataview/dataview_seam.h"
#include "jpatcherlib/views/input/jkeys_toolkit.h"

namespace {

// Word -> definition, made on the first "definejargon".
t_dictionary *s_jargon = nullptr;

// Seconds from 1 January 1904 to 1 January 1970.
constexpr long long k_epoch_1904 = 2082844800LL;

// Stores any non-zero flag as 1, so a reader of g_zun_debug finds only 0 or 1 after this message.
long zun_dbug(t_zun *, t_atom_long flag)
{
    // No debugger is stopped in on this platform.
    g_zun_debug = flag ? 1 : 0;
    post(flag ? "turning on debugging" : "turning off debugging");
    return 0;
}

long zun_counter(t_zun *)
{
    utils_report();
    return 0;
}

long zun_reset(t_zun *)
{
    utils_resetcount();
    return 0;
}

long zun_symcount(t_zun *)
{
    post("%ld symbols in memory", symtab_total());
    return 0;
}

// The date at local midnight in seconds since 1904.
long zun_date(t_zun *, t_atom_long month, t_atom_long day, t_atom_long year)
{
    // The zeroed fields leave hour, minute and second at 0, which is what makes the result
    // midnight.
    std::tm t = {};
    t.tm_mday = (int)day;
    // std::tm counts months from 0 and years from 1900. mktime normalises values out of range, so
    // month 13 of 2023 is taken as January 2024.
    t.tm_mon = (int)month - 1;
    t.tm_year = (int)year - 1900;
    // -1 lets mktime work out whether daylight saving applies on that date; a fixed 0 would move
    // summer dates by an hour where it does.
    t.tm_isdst = -1;
    std::time_t unix_time = std::mktime(&t);
    // The result is posted in hexadecimal: "goto 1 1 1970" in a UTC time zone gives mktime 0 and
    // posts 7c25b080.
    post("%lx", (unsigned long)((long long)unix_time + k_epoch_1904));
    return 0;
}

long zun_formats(t_zun *)
{
    fileformat_printlist();
    return 0;
}

void post_extern(t_symbol *classname)
{
    t_class *c = class_findbyname(gensym("box"), classname);
    short path = class_getpath(c);
    // A class without a path gets no line in the list.
    if (!c || !path)
        return;
    char folder[MAX_PATH_CHARS];
    // A path that cannot be turned into a folder name ends in the same message as a temporary one,
    // so folder is read only after path_topathname has succeeded.
    if (xpcoll_istemppath(path) || path_topathname(path, "", folder) != 0) {
        post(" %s (installed from a collective)", classname->s_name);
        return;
    }
    std::string line = folder;
    // Puts exactly one slash before the class name: "/a/b" and "/a/b/" both give "/a/b/foo" for
    // the class foo.
    if (line.empty() || line.back() != '/')
        line += '/';
    post(" %s%s", line.c_str(), classname->s_name);
}

long zun_externs(t_zun *)
{
    // Posted before the lookup, so the heading appears even when the class names cannot be
    // fetched.
    post("Installed external objects:");
    long count = 0;
    t_symbol **names = nullptr;
    if (class_namespace_getclassnames(gensym("box"), &count, &names) != ERR_NONE)
        return 0;
    for (long i = 0; i < count; i++)
        post_extern(names[i]);
    // Only the array of names belongs to this function; the symbols it points to are left alone.
    sysmem_freeptr(names);
    return 0;
}

long zun_printsymvalue(t_zun *, t_symbol *name)
{
    // Shows what the symbol is bound to as an address, in hexadecimal and then decimal; an unbound
    // symbol shows 0 (0).
    auto value = (uintptr_t)name->s_thing;
    post("%s value %lx (%ld)", name->s_name, (unsigned long)value, (long)value);
    return 0;
}

long zun_printproperty(t_zun *, t_symbol *classname, t_symbol *property)
{
    t_class *c = class_findbyname(gensym("box"), classname);
    // An unknown class and a property that is not set both end without a message.
    if (t_symbol *value = c ? class_getproperty(c, property) : nullptr)
        post("property %s of %s is %s", property->s_name, classname->s_name, value->s_name);
    return 0;
}

long zun_portenforce(t_zun *, t_atom_long)
{
    // The argument is ignored; the keys are read at the moment the message runs. Shift held alone
    // posts "cmd 0 shift 1 option 0 ctrl 0".
    long m = jkeyboard_getcurrentmodifiers_realtime();
    post("cmd %d shift %d option %d ctrl %d", (m & JMOD_COMMAND) != 0, (m & JMOD_SHIFT) != 0,
         (m & JMOD_OPTION) != 0, (m & JMOD_CONTROL) != 0);
    return 0;
}

// A debugging hook in the original: here it only says so.
long zun_crash(t_zun *)
{
    post("crash: not done by this runtime");
    return 0;
}

long zun_debugbreak(t_zun *)
{
    return 0;
}

// Shared by several message names, so that the object accepts them without any effect.
long does_nothing(t_zun *, t_symbol *, long, t_atom *)
{
    return 0;
}

long zun_buildcollective(t_zun *, t_symbol *, t_symbol *)
{
    return 0;
}

// This handler and the next three differ only in how many doubles they echo; each has to be
// registered with the same number of F types.
long zun_test2floats(t_zun *, double a, double b)
{
    post("f1=%f, f2=%f", a, b);
    return 0;
}

long zun_test3floats(t_zun *, double a, double b, double c)
{
    post("f1=%f, f2=%f, f3=%f", a, b, c);
    return 0;
}

long zun_test4floats(t_zun *, double a, double b, double c, double d)
{
    post("f1=%f, f2=%f, f3=%f, f4=%f", a, b, c, d);
    return 0;
}

long zun_test5floats(t_zun *, double a, double b, double c, double d, double e)
{
    post("f1=%f, f2=%f, f3=%f, f4=%f, f5=%f", a, b, c, d, e);
    return 0;
}

// ---- Jargon.

bool is_word(long ac, t_atom *av)
{
    // "clear" is reserved: it can't be defined as a word, and "jargon clear" blanks the clue.
    // Equal names share one symbol, so comparing pointers is enough. The count is tested first
    // because av may hold no atoms.
    return ac > 0 && atom_gettype(av) == ATOMTYPE_SYMBOL && atom_getsym(av) != gensym("clear");
}

long zun_definejargon(t_zun *, t_symbol *, long ac, t_atom *av)
{
    // Needs the word and at least one atom of definition.
    if (ac < 2 || !is_word(ac, av))
        return 0;
    long size = 0;
    char *text = nullptr;
    // The atoms after the word are joined into one text: "definejargon foo a short text" passes 3
    // atoms from av + 1. The buffer handed back is this function's to free.
    if (atom_gettext(ac - 1, av + 1, &size, &text, 0) != ERR_NONE || !text)
        return 0;
    // An empty definition stores nothing and leaves an earlier one as it was.
    if (*text) {
        if (!s_jargon)
            s_jargon = dictionary_new();
        if (!s_jargon)
            zun::error("could not initialize jargon dictionary");
        else
            dictionary_appendstring(s_jargon, atom_getsym(av), text);
    }
    // Reached whether or not the word was stored, so the buffer is released either way.
    sysmem_freeptr(text);
    return 0;
}

// No word, or "clear", blanks the clue; a defined word shows its definition; an undefined word
// leaves the present clue standing.
long zun_jargon(t_zun *, t_symbol *, long ac, t_atom *av)
{
    // Null when no layer provides a clue window, hence the test before each call.
    auto show = cluewindow_seam().showtext;
    if (!is_word(ac, av)) {
        if (show)
            show(gensym(""), gensym(""), -1);
        return 0;
    }
    const char *text = nullptr;
    if (!s_jargon || dictionary_getstring(s_jargon, atom_getsym(av), &text) != ERR_NONE || !text)
        return 0;
    if (show)
        show(atom_getsym(av), gensym(text), -1);
    return 0;
}

// ---- Plug-ins of the maker's folder.

long zun_reportnonfactoryexternals(t_zun *)
{
    char folder[PLUGINLIB_MAXLOCATION];
    if (!pluginlib_getlocation(folder))
        return 0;
    std::error_code ec;
    namespace fs = std::filesystem;
    // Errors go to ec instead of being thrown: a folder that can't be opened gives no turns of the
    // loop, and a failed step ends the walk without a message.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Only directories with the suffix count as plug-ins here; a plain file named so is passed
        // over.
        if (it->path().extension() != ".zno" || !it->is_directory(ec))
            continue;
        it.disable_recursion_pending();   // a bundle's insides are not walked
        std::string name = it->path().filename().string();
        // Cuts the four characters of ".zno" to get the class file's name: "foo~.zno" looks up
        // "foo~".
        t_symbol *factory = classfilename_getproperty(gensym(name.substr(0, name.size() - 4).c_str()),
                                                      gensym("tdlfactoryexternal"));
        // Anything but the symbol "yes" is reported, a property that is missing included.
        if (factory != gensym("yes"))
            post("%s: non-factory external\n", name.c_str());
    }
    return 0;
}

// ---- The test dialog, load bangs and the DSP status.

long zun_testdialog(t_zun *, t_symbol *prompt, t_symbol *text)
{
    // Starts null, so the second line is posted only when the dialog hands back a text.
    char *answer = nullptr;
    long result = jdialog_showtext(prompt->s_name, text->s_name, 0, &answer);
    post("result is %ld", result);
    if (answer)
        post("and text is %s", answer);
    return 0;
}

long zun_loadbangsuspend(t_zun *, t_symbol *, long, t_atom *, t_atom *rv)
{
    if (rv)
        atom_setlong(rv, 0);
    // The hold outlasts this message; "loadbangresume" makes the matching call.
    loadbang_suspend();
    return 0;
}

long zun_loadbangresume(t_zun *, t_symbol *, long, t_atom *, t_atom *rv)
{
    if (rv)
        atom_setlong(rv, 0);
    loadbang_resume();
    return 0;
}

long zun_dspstatus(t_zun *, t_symbol *, long, t_atom *)
{
    t_symbol *dsp = gensym("dsp");
    t_object *made = nullptr;
    // With nothing bound to "dsp", a temporary cycle~ is made, since creating one may bring the
    // DSP object into being.
    if (!dsp->s_thing)
        made = (t_object *)newinstance(gensym("cycle~"), 0, nullptr);
    // The binding is read again because the creation above may have changed it. If it is still
    // empty, or its object is no longer alive, no status is asked for.
    if (dsp->s_thing && object_isalive(dsp->s_thing))
        object_method_typed(dsp->s_thing, gensym("status"), 0, nullptr, nullptr);
    // Freed only after the status call, so the temporary object exists while the DSP object
    // answers. An object bound beforehand is never freed here.
    if (made)
        freeobject(made);
    return 0;
}

} // namespace

long zun_killjargon(t_zun *)
{
    if (s_jargon)
        object_free(s_jargon);
    // Cleared so that "jargon" finds no dictionary and the next "definejargon" makes a new one,
    // rather than either using the freed one.
    s_jargon = nullptr;
    return 0;
}

// Each list of argument types ends with 0 and must agree with the handler's parameters after the
// object. A change to a handler's signature therefore needs the same change here.
void zun_diagnostics_addmethods(t_class *c)
{
    constexpr long G = ATOMTYPE_GIMME, L = ATOMTYPE_LONG, F = ATOMTYPE_FLOAT, S = ATOMTYPE_SYMBOL;
    class_addmethod(c, as_method(zun_dbug), "debug", ATOMTYPE_DEFLONG, 0);
    class_addmethod(c, as_method(zun_counter), "counter", 0);
    // The message name differs from the handler's: "goto" takes month, day and year in that order
    // and posts the date.
    class_addmethod(c, as_method(zun_date), "goto", L, L, L, 0);
    class_addmethod(c, as_method(zun_reset), "reset", 0);
    class_addmethod(c, as_method(zun_symcount), "size", 0);
    class_addmethod(c, as_method(zun_externs), "externs", 0);
    class_addmethod(c, as_method(zun_printsymvalue), "printsymvalue", S, 0);
    class_addmethod(c, as_method(zun_printproperty), "printproperty", S, S, 0);
    class_addmethod(c, as_method(zun_portenforce), "portenforce", L, 0);
    class_addmethod(c, as_method(zun_crash), "crash", 0);
    class_addmethod(c, as_method(zun_debugbreak), "debugbreak", 0);
    class_addmethod(c, as_method(zun_buildcollective), "buildcollective", S, ATOMTYPE_DEFSYM, 0);
    class_addmethod(c, as_method(zun_formats), "formats", 0);
    class_addmethod(c, as_method(zun_test2floats), "test2floats", F, F, 0);
    class_addmethod(c, as_method(zun_test3floats), "test3floats", F, F, F, 0);
    class_addmethod(c, as_method(zun_test4floats), "test4floats", F, F, F, F, 0);
    class_addmethod(c, as_method(zun_test5floats), "test5floats", F, F, F, F, F, 0);
    for (const char *name : {"newfilebrowser", "showdebugger", "showmatrixprobe", "showwiretaps", "refgen",
                             "ref_generate"})
        class_addmethod(c, as_method(does_nothing), name, G, 0);
    class_addmethod(c, as_method(zun_jargon), "jargon", G, 0);
    class_addmethod(c, as_method(zun_definejargon), "definejargon", G, 0);
    class_addmethod(c, as_method(zun_killjargon), "killjargon", 0);
    class_addmethod(c, as_method(zun_reportnonfactoryexternals), "reportnonfactoryexternals", 0);
    class_addmethod(c, as_method(zun_makeaznd), "makeaznd", G, 0);
    class_addmethod(c, as_method(zun_testdialog), "testdialog", S, S, 0);
    // ATOMTYPE_GIMMEBACK goes with handlers that take a further atom for the result, the rv
    // parameter of this one and the next.
    class_addmethod(c, as_method(zun_loadbangsuspend), "loadbangsuspend", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, as_method(zun_loadbangresume), "loadbangresume", ATOMTYPE_GIMMEBACK, 0);
    class_addmethod(c, as_method(zun_dspstatus), "dspstatus", G, 0);
}
