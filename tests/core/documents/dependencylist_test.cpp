// Dependency lists over patcher files on disk: abstractions listed once with
// their sources, names found with the suffix a look-up added, the patcher's
// own entries (folders, files of any type), file-usage lines of objects,
// patcher files loaded without their load-bangs and taken over unchanged on
// refresh, and class properties read from a bundle's Info.plist.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/linklist.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/objects/object_call.h"
#include "core/documents/dependencylist.h"
#include "core/files/search/classproperty.h"
#include "core/documents/jpatcher_dependencylist.h"
#include "core/files/io/filetype.h"
#include "core/files/paths/fileref.h"
#include "core/documents/lowload.h"
#include "core/files/paths/path.h"
#include "core/files/search/pathcache.h"
#include "core/files/io/sysfile.h"
#include "core/files/collectives/xpcoll.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "jpatcherlib/patcher/jpatcher.h"
#include "jpatcherlib/patcher/file/jpatcher_depend.h"
#include "atoms.h"
#include "console_capture.h"
#include "open_collective.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"
#include "patcher_files.h"
#include "test_folder.h"

namespace {

constexpr t_fourcc k_json = FOURCC('J', 'S', 'O', 'N');
constexpr t_fourcc k_text = FOURCC('T', 'E', 'X', 'T');
constexpr t_fourcc k_folder = FOURCC('f', 'o', 'l', 'd');

// "zundepusage FILE [FLAGS]": an object that says it uses FILE (with the
// usage flags), and counts how often it was made.
struct Usage {
    // The object header has to stay the first member, because the kernel handles the object
    // through a pointer to its start.
    t_object ob;
    t_symbol *file;
    long flags;
};

// Counts the objects made in the whole process. Loading a patcher file makes its boxes, so the
// count shows how many times a file holding such a box was loaded. It is returned by reference so
// that SetUp can zero it.
long &usage_made()
{
    static long n = 0;
    return n;
}

// Reports the object's file when a dependency list asks what it uses. w belongs to the asker and
// is passed on unread.
void usage_fileusage(Usage *x, void *w)
{
    fileusage_addfile(w, x->flags, x->file, 0);
}

// Declared early because usage_new allocates from the class, and making the class needs usage_new.
t_class *usage_class();

void *usage_new(t_symbol *, long argc, t_atom *argv)
{
    auto *x = (Usage *)object_alloc(usage_class());
    if (!x)
        return nullptr;
    // The box text "zundepusage zundepignored.txt 1" gives two atoms, the file name and flags 1.
    // With one atom the flags are 0; with none the file is the empty symbol.
    x->file = argc > 0 ? atom_getsym(argv) : gensym("");
    x->flags = argc > 1 ? (long)atom_getlong(argv + 1) : 0;
    usage_made()++;
    return x;
}

t_class *usage_class()
{
    // The first call makes and registers the class and later ones return the same pointer, so
    // SetUp can call this before each test without registering it twice.
    static t_class *c = [] {
        t_class *made =
            class_new("zundepusage", (method)usage_new, nullptr, sizeof(Usage), nullptr, ATOMTYPE_GIMME, 0);
        class_addmethod(made, (method)usage_fileusage, "fileusage", ATOMTYPE_CANT, 0);
        class_register(gensym("box"), made);
        return made;
    }();
    return c;
}

// Reads the names in a dependency's sources attribute, in their stored order. av starts as null so
// that the getter allocates the atoms, which are freed here; a failed call gives an empty list.
std::vector<std::string> sources_of(t_dependency *d)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<std::string> out;
    if (object_attr_getvalueof((t_object *)d, gensym("sources"), &ac, &av) != ERR_NONE)
        return out;
    for (long i = 0; i < ac; i++)
        out.push_back(atom_getsym(av + i)->s_name);
    sysmem_freeptr(av);
    return out;
}

// name, type, path and sources of each dependency, in order.
std::vector<std::string> describe(t_dependencylist *list)
{
    // A line looks like "zundeponly.txt path=3 from=[zundepfolder]" for a folder numbered 3. Two
    // sources give two bracketed names in a row, so order and duplicates both show in a
    // comparison.
    std::vector<std::string> out;
    for (long i = 0; i < dependencylist_getsize(list); i++) {
        t_dependency *d = dependencylist_getindex(list, i);
        std::string line = std::string(d->d_name->s_name) + " path=" + std::to_string(d->d_path) + " from=";
        for (const std::string &s : sources_of(d))
            line += "[" + s + "]";
        out.push_back(line);
    }
    return out;
}

// Owns what the tests load: the patchers and the one list made from them. The log and the count
// outlive a single test, so SetUp clears both.
class DependencyList : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        relay_class();
        usage_class();
        relay_log().clear();
        usage_made() = 0;
        path_addsearchpath(rootid, 0);
    }
    void TearDown() override
    {
        // The list goes before the patchers it was made from, and the folder leaves the search
        // path after both.
        if (m_list)
            object_free(m_list);
        for (void *p : m_loaded)
            object_free(p);
        path_removepath(rootid);
    }
    void write(const std::string &name, const std::string &text) { std::ofstream(root + "/" + name) << text; }
    // Loads a patcher file as a document; kept until the test ends.
    t_jpatcher *load(const char *name)
    {
        void *p = fileload(name, rootid);
        if (p)
            m_loaded.push_back(p);
        return (t_jpatcher *)p;
    }
    t_dependencylist *list_of(t_jpatcher *p)
    {
        // m_list holds one list and TearDown frees that one, so a caller that wants a second must
        // free the first and clear m_list, as build() does.
        m_list = dependencylist_new((t_object *)p);
        return m_list;
    }
    short folder_id(const std::string &name)
    {
        // Starts as 0, the value the caller tests for as not found. The call needs leaf, but its
        // content is not used.
        short id = 0;
        char leaf[MAX_FILENAME_CHARS];
        path_frompathname((root + "/" + name).c_str(), &id, leaf);
        return id;
    }
    t_dependencylist *m_list = nullptr;
    std::vector<void *> m_loaded;
};

// The abstraction's content: a load-bang wired to a relay.
const std::string k_abstraction =
    patcher_filetext({newobj_json("obj-1", "loadbang"), newobj_json("obj-2", "zunrelay abs", 10, 60)},
                 {cord_json("obj-1", 0, "obj-2", 0)});

TEST_F(DependencyList, AnAbstractionUsedThreeTimesIsListedOnceWithItsPatcherAsSource)
{
    write("zundepabs.zunpat", k_abstraction);
    write("zundephost.zunpat", patcher_filetext({newobj_json("obj-1", "zundepabs"), newobj_json("obj-2", "zundepabs", 10, 40),
                                             newobj_json("obj-3", "zundepabs", 10, 70)}));
    t_jpatcher *host = load("zundephost.zunpat");
    ASSERT_NE(host, nullptr);
    // Loading the host ran the load-bangs of its three boxes. With the log emptied, an entry seen
    // at the end could come from the listing alone.
    relay_log().clear();
    t_dependencylist *list = list_of(host);
    ASSERT_NE(list, nullptr);
    std::string at = " path=" + std::to_string(rootid) + " from=";
    EXPECT_EQ(describe(list), (std::vector<std::string>{"zundepabs.zunpat" + at + "[zundephost.zunpat]"}));
    // Found again by its bare name, for the patcher types only.
    t_fourcc json = k_json, text = k_text;
    EXPECT_EQ(dependencylist_getnamed(list, gensym("zundepabs"), &json, 1), dependencylist_getindex(list, 0));
    EXPECT_EQ(dependencylist_getnamed(list, gensym("zundepabs"), &text, 1), nullptr);
    t_dependency *d = dependencylist_getindex(list, 0);
    EXPECT_EQ(d->d_type, (t_atom_long)k_json);
    EXPECT_NE(d->d_diskfilemodtime, 0);
    EXPECT_EQ(d->d_diskfilesize, (t_atom_long)k_abstraction.size());
    EXPECT_TRUE(relay_log().empty());
}

TEST_F(DependencyList, OwnEntriesFileUsageAndFoldersAreListedWithTheirFlags)
{
    // The folder gets two plain files, a hidden one and a subfolder; the expected list names the
    // first two and leaves out the others.
    mkdir((root + "/zundepfolder").c_str(), 0755);
    std::ofstream(root + "/zundepfolder/zundepboth.txt") << "both";
    std::ofstream(root + "/zundepfolder/zundeponly.txt") << "only";
    std::ofstream(root + "/zundepfolder/.hidden") << "x";
    mkdir((root + "/zundepfolder/sub").c_str(), 0755);
    short folder = folder_id("zundepfolder");
    ASSERT_NE(folder, 0);
    // On the search path, so that the box naming zundepboth.txt finds the same file that the
    // folder entry brings in.
    path_addsearchpath(folder, 0);
    write("zundepplain", "no suffix");
    write("zundepdata.txt", "data");
    write("zundepowner.zunpat",
          patcher_filetext({newobj_json("obj-1", "zundepusage zundepdata.txt"),
                        newobj_json("obj-2", "zundepusage zundepignored.txt 1", 10, 40),
                        newobj_json("obj-3", "zundepusage zundepboth.txt", 10, 70)}));
    t_jpatcher *p = load("zundepowner.zunpat");
    ASSERT_NE(p, nullptr);
    jpatcher_adddependency(p, gensym("zundepfolder"), k_folder);
    // Type 0 gives no type, so a file without a suffix can be named too; it is listed with the
    // test folder's number.
    jpatcher_adddependency(p, gensym("zundepplain"), 0);
    t_dependencylist *list = list_of(p);
    std::string mine = " from=[zundepowner.zunpat]", used = " from=[zundepusage]";
    std::string inroot = " path=" + std::to_string(rootid), infolder = " path=" + std::to_string(folder);
    // The folder is followed by its files, then the other own entry, then the file a box uses.
    // zundepboth.txt is reached in two ways and has one line with both sources; zundepignored.txt,
    // reported with usage flag 1, is absent.
    EXPECT_EQ(describe(list), (std::vector<std::string>{
                                  "zundepfolder path=0" + mine,
                                  "zundepboth.txt" + infolder + " from=[zundepfolder][zundepusage]",
                                  "zundeponly.txt" + infolder + " from=[zundepfolder]",
                                  "zundepplain" + inroot + mine,
                                  "zundepdata.txt" + inroot + used,
                              }));
    struct Case {
        const char *name;
        long flags;
    };
    // The flags tell how an entry got in: explicit for the patcher's two own entries,
    // from-only-folder for zundeponly.txt, and 0 for the files a box uses, even when a listed
    // folder holds them as well.
    for (const Case &c : {Case{"zundepfolder", DEPENDENCY_FLAG_EXPLICIT}, Case{"zundepboth.txt", 0},
                          Case{"zundeponly.txt", DEPENDENCY_FLAG_FROMONLYFOLDER},
                          Case{"zundepplain", DEPENDENCY_FLAG_EXPLICIT}, Case{"zundepdata.txt", 0}}) {
        t_dependency *d = dependencylist_getnamed(list, gensym(c.name), nullptr, 0);
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_EQ(d->d_flags, c.flags) << c.name;
    }
    EXPECT_EQ(dependencylist_getnamed(list, gensym("zundepfolder"), nullptr, 0)->d_type, (t_atom_long)k_folder);
    // Storage too small for the sources is refused and left alone.
    t_atom one[1];
    // zundepboth.txt has two sources and the storage has room for one atom. A getter that fills
    // what it can before failing would overwrite the 7.
    atom_setlong(one, 7);
    t_atom *storage = one;
    long ac = 1;
    EXPECT_NE(object_attr_getvalueof((t_object *)dependencylist_getnamed(list, gensym("zundepboth.txt"), nullptr, 0),
                                     gensym("sources"), &ac, &storage),
              ERR_NONE);
    EXPECT_EQ(atom_getlong(one), 7);
    // A folder found on disk is not counted among what a build adds.
    EXPECT_EQ(dependencylist_getfilteredsize(list, 0), 5);
    // Undoes the search path entry made in this test; TearDown removes just the root folder's.
    path_removepath(folder);
}

TEST_F(DependencyList, PatcherFilesAreLoadedWithoutLoadBangsAndTakenOverWhenUnchanged)
{
    write("zundepabs.zunpat", k_abstraction);
    write("zundepinner.zunpat",
          patcher_filetext({newobj_json("obj-1", "zundepabs"), newobj_json("obj-2", "zundepusage zundepdata.txt", 10, 40),
                        newobj_json("obj-3", "loadbang", 10, 70), newobj_json("obj-4", "zunrelay inner", 10, 100)},
                       {cord_json("obj-3", 0, "obj-4", 0)}));
    write("zundepdata.txt", "data");
    write("zundeptop.zunpat", patcher_filetext({}));
    t_jpatcher *top = load("zundeptop.zunpat");
    ASSERT_NE(top, nullptr);
    // The inner file is an entry of the top patcher, not a box in it. To find what it needs the
    // list has to load it, and that makes its zundepusage object once.
    jpatcher_adddependency(top, gensym("zundepinner.zunpat"), k_json);
    t_dependencylist *list = list_of(top);
    // Made once, its load-bangs (its own and its abstraction's) never ran.
    EXPECT_EQ(usage_made(), 1);
    EXPECT_TRUE(relay_log().empty());
    std::string at = " path=" + std::to_string(rootid);
    // The abstraction's source is the inner patcher that names it, not the top one, and the data
    // file's is the object that reported it.
    const std::vector<std::string> first{
        "zundepinner.zunpat" + at + " from=[zundeptop.zunpat]",
        "zundepdata.txt" + at + " from=[zundepusage]",
        "zundepabs.zunpat" + at + " from=[zundepinner.zunpat]",
    };
    EXPECT_EQ(describe(list), first);

    // Unchanged on disk: the same list without loading the file again.
    dependencylist_refresh(list);
    // A count still at 1 proves that the inner file was not loaded again; the equal list shows
    // that its dependencies were carried over.
    EXPECT_EQ(usage_made(), 1);
    EXPECT_EQ(describe(list), first);

    // A newer file is loaded again.
    uint32_t date = 0;
    ASSERT_EQ(path_getfilemoddate("zundepinner.zunpat", rootid, &date), 0);
    // Moving the date itself saves waiting for the clock. The content is unchanged, so the list
    // must come out equal even though the file is loaded once more.
    ASSERT_EQ(path_setfilemoddate("zundepinner.zunpat", rootid, date + 10), 0);
    dependencylist_refresh(list);
    EXPECT_EQ(usage_made(), 2);
    EXPECT_EQ(describe(list), first);
    EXPECT_TRUE(relay_log().empty());
    // The patcher keeps its own list and refreshes it when asked again.
    t_object *kept = jpatcher_getdependencylist(top);
    ASSERT_NE(kept, nullptr);
    // Asking twice gives the same object, which stays with the patcher; the list from list_of is a
    // separate one that the fixture frees.
    EXPECT_EQ(jpatcher_getdependencylist(top), kept);
    EXPECT_EQ(dependencylist_getsize((t_dependencylist *)kept), 3);
}

// The patcher's "dependency" message edits the patcher's own entries (a
// name once) and makes the patcher dirty with every change.
TEST_F(DependencyList, TheDependencyMessageEditsThePatchersEntriesAndMakesItDirty)
{
    Patcher p;
    // Goes through the typed message call and not the C function, so the method's registration
    // under this name is tested too.
    auto dependency = [&](std::vector<t_atom> args) {
        object_method_typed(p.get(), gensym("dependency"), (long)args.size(), args.data(), nullptr);
    };
    auto dirty = [&] { return object_attr_getlong(p.get(), gensym("dirty")); };
    dependency({S("add"), S("data.txt")});
    dependency({S("addfolder"), S("media")});
    dependency({S("add"), S("data.txt")});   // once only
    EXPECT_EQ(jpatcher_getnumdependencies(p), 2);
    // data.txt sits at index 0 and the folder at 1; had the second add of data.txt been accepted,
    // the count would be 3.
    EXPECT_EQ(jpatcher_getdependencyindex(p, gensym("media"), k_folder), 1);
    EXPECT_EQ(dirty(), 1);
    for (std::vector<t_atom> change : {std::vector<t_atom>{S("remove"), S("data.txt")}, std::vector<t_atom>{S("clear")}}) {
        // Set back to 0 before each change, so the 1 read afterwards comes from that change. The
        // remove leaves the folder entry behind, which gives clear something to take away.
        object_attr_setlong(p.get(), gensym("dirty"), 0);
        dependency(change);
        EXPECT_EQ(dirty(), 1);
    }
    EXPECT_EQ(jpatcher_getnumdependencies(p), 0);
}

TEST_F(DependencyList, ClassPropertiesComeFromTheBundleInfoPlistOncePerRun)
{
    std::string contents = root + "/zundepext.zno/Contents";
    mkdir((root + "/zundepext.zno").c_str(), 0755);
    mkdir(contents.c_str(), 0755);
    // Writes the whole plist with one value left open. The dictionary under Other holds the same
    // key with the value no, ahead of the real one, so a reader that ignores nesting gets the
    // wrong answer.
    auto plist = [&](const char *value) {
        std::ofstream(contents + "/Info.plist")
            << "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>\n"
               "<key>CFBundleExecutable</key><string>zundepext</string>\n"
               "<key>Other</key><dict><key>tdlfactoryexternal</key><string>no</string></dict>\n"
               "<key>TDLObjectProperties</key><dict>\n"
               "  <key>tdlfactoryexternal</key><string>"
            << value
            << "</string>\n  <key>list</key><array><string>x</string></array>\n"
               "  <key>category</key><string>tests</string>\n</dict></dict></plist>\n";
    };
    plist("yes");
    // The bundle was made after SetUp put the folder on the search path, so the folder is added to
    // the cache here for the name to be found.
    pathcache_fast_addfolder(path_getcache(), rootid);
    t_symbol *file = gensym("zundepext.zno");
    EXPECT_EQ(classfilename_getproperty(file, gensym("tdlfactoryexternal")), gensym("yes"));
    EXPECT_EQ(classfilename_getproperty(file, gensym("category")), gensym("tests"));
    // The value is an array and not a string, so no symbol comes back; the key asked for next lies
    // outside TDLObjectProperties and is no class property.
    EXPECT_EQ(classfilename_getproperty(file, gensym("list")), nullptr);
    EXPECT_EQ(classfilename_getproperty(file, gensym("CFBundleExecutable")), nullptr);
    plist("no");
    // The file now says no, but the answer from the first reading is kept.
    EXPECT_EQ(classfilename_getproperty(file, gensym("tdlfactoryexternal")), gensym("yes"));
    EXPECT_EQ(classfilename_getproperty(gensym("zundepnosuchext"), gensym("tdlfactoryexternal")), nullptr);

    // Such an external is left out of what a build without factory externals adds.
    write("zundepusesext.zunpat", patcher_filetext({}));
    t_jpatcher *p = load("zundepusesext.zunpat");
    ASSERT_NE(p, nullptr);
    jpatcher_adddependency(p, gensym("zundepext.zno"), FOURCC('i', 'L', 'a', 'X'));
    t_dependencylist *list = list_of(p);
    ASSERT_EQ(dependencylist_getsize(list), 1);
    // A non-zero path means the bundle was found, so the count of 0 below comes from the factory
    // property and not from a missing file.
    EXPECT_NE(dependencylist_getindex(list, 0)->d_path, 0);
    EXPECT_EQ(dependencylist_getfilteredsize(list, 0), 1);
    EXPECT_EQ(dependencylist_getfilteredsize(list, DEPENDENCYLIST_BUILD_NOFACTORY), 0);
}

// ---- building collectives ----

struct Entry {
    std::string name;
    t_fourcc type;
    long flags;
    std::string bytes;
    bool operator==(const Entry &o) const
    {
        return name == o.name && type == o.type && flags == o.flags && bytes == o.bytes;
    }
};

// GoogleTest prints entries with this when a comparison fails. It gives the length and not the
// bytes, so two entries of equal length that differ in content look alike in the message. The
// stream is set back to decimal before the length.
std::ostream &operator<<(std::ostream &out, const Entry &e)
{
    return out << e.name << " type=" << std::hex << e.type << " flags=" << e.flags << std::dec << " "
               << e.bytes.size() << " bytes";
}

// The entries of a collective file, read back as a volume.
std::vector<Entry> entries_of(const char *name, short path)
{
    std::vector<Entry> out;
    // Opening an entry takes a reference and closing it drops one: the
    // opener's own reference keeps the volume open meanwhile, and frees it
    // at the end.
    OpenCollective coll(name, path);
    // A collective that does not open gives an empty list, which then fails the caller's size or
    // equality check.
    if (!coll)
        return out;
    for (long i = 0; i < linklist_getsize(coll->c_entries); i++) {
        auto *e = (t_xpcentry *)linklist_getindex(coll->c_entries, i);
        t_filehandle f = nullptr;
        t_handle h = nullptr;
        std::string bytes;
        // An entry that cannot be opened is still added, with empty bytes, so the count stays
        // right and the comparison shows which one is at fault.
        if (xpcoll_openentry(coll, e, &f) == 0) {
            // The length comes from the handle, so zero bytes such as those of the placeholder are
            // kept.
            if (sysfile_readtohandle(f, &h) == 0 && h)
                bytes.assign(*h, (size_t)sysmem_handlesize(h));
            sysmem_freehandle(h);
            sysfile_close(f);
        }
        out.push_back(Entry{e->e_filename->s_name, (t_fourcc)e->e_type, (long)e->e_flags, bytes});
    }
    return out;
}

bool said(const ConsoleCapture &cap, const std::string &text)
{
    for (const std::string &line : cap.texts())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// Saves the patcher as it is now, for comparison with the copy in the collective; an empty string
// means that saving failed.
std::string patcher_bytes(t_jpatcher *p)
{
    t_handle h = nullptr;
    if (jpatcher_savetohandle(p, &h) != ERR_NONE)
        return "";
    std::string bytes(*h, (size_t)sysmem_handlesize(h));
    sysmem_freehandle(h);
    return bytes;
}

class BuildCollective : public DependencyList {
protected:
    // Builds the patcher's collective into "NAME" with the flags: the
    // builder's result, or the finishing's when the builder saw no fault.
    long build(t_jpatcher *p, const char *name, long flags)
    {
        t_dependencylist *list = list_of(p);
        t_xpcoll *w = nullptr;
        // -100 marks a collective that could not be begun; the list then stays in m_list for
        // TearDown.
        if (xpcoll_beginwrite(name, rootid, &w) != 0)
            return -100;
        m_built = dependencylist_buildcollective(list, w, flags);
        // Ended even when the builder failed, and then freed; the failed-write test counts on this
        // sequence to leave nothing in the folder.
        long done = xpcoll_endwrite(w);
        freeobject((t_object *)w);
        // Freed and cleared here, so that a test can build more than once and TearDown does not
        // free the list a second time.
        object_free(m_list);
        m_list = nullptr;
        return m_built ? m_built : done;
    }
    // Kept apart from the returned value, so that a test can tell the builder's own failure from
    // one found on finishing.
    long m_built = 0;
};

TEST_F(BuildCollective, ThePatcherComesFirstThenEachFileFoundAndMissingFilesAreReported)
{
    write("zundepabs.zunpat", k_abstraction);
    write("zundepdata.txt", "some data");
    write("zundepbuild.zunpat", patcher_filetext({newobj_json("obj-1", "zundepabs"),
                                              newobj_json("obj-2", "zundepusage zundepdata.txt", 10, 40)}));
    t_jpatcher *p = load("zundepbuild.zunpat");
    ASSERT_NE(p, nullptr);
    // This file is never written. A missing dependency is reported on the console but is no
    // failure: the build still gives 0.
    jpatcher_adddependency(p, gensym("zundepmissing.txt"), k_text);
    ConsoleCapture cap;
    ASSERT_EQ(build(p, "zundepbuild.znf", 0), 0);
    EXPECT_TRUE(said(cap, "Adding file zundepabs.zunpat"));
    EXPECT_TRUE(said(cap, "Unable to add zundepmissing.txt!"));
    EXPECT_FALSE(said(cap, "Adding file zundepmissing.txt"));
    // The patcher's entry holds what saving it gives and is marked to open at top level. The files
    // found follow in list order with flags 0, and the missing one has no entry.
    EXPECT_EQ(entries_of("zundepbuild.znf", rootid),
              (std::vector<Entry>{
                  {"zundepbuild.zunpat", k_json, XPCENTRY_FLAG_OPEN | XPCENTRY_FLAG_TOPLEVEL, patcher_bytes(p)},
                  {"zundepdata.txt", k_text, 0, "some data"},
                  {"zundepabs.zunpat", k_json, 0, k_abstraction},
              }));
}

TEST_F(BuildCollective, LowPriorityBuildsMarkTheirFilesOrAddThePlaceholder)
{
    write("zundepdata.txt", "some data");
    write("zundeplow.zunpat", patcher_filetext({newobj_json("obj-1", "zundepusage zundepdata.txt")}));
    write("zundepalone.zunpat", patcher_filetext({}));
    t_jpatcher *withfile = load("zundeplow.zunpat");
    t_jpatcher *alone = load("zundepalone.zunpat");
    ASSERT_TRUE(withfile && alone);
    ASSERT_EQ(build(withfile, "zundeplow.znf", DEPENDENCYLIST_BUILD_LOWPRIORITY), 0);
    std::vector<Entry> got = entries_of("zundeplow.znf", rootid);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], (Entry{"zundepdata.txt", k_text, XPCENTRY_FLAG_LOWPRIORITY, "some data"}));
    // Nothing low-priority to add: 16 zero bytes stand in, twice the same.
    const Entry placeholder{"fff888aaakkkeee", FOURCC('b', 'J', 'A', 'M'), XPCENTRY_FLAG_LOWPRIORITY,
                            std::string(16, '\0')};
    // Two builds under different names must agree, so the placeholder may not hold anything that
    // changes from build to build.
    for (const char *name : {"zundepalone.znf", "zundepagain.znf"}) {
        ASSERT_EQ(build(alone, name, DEPENDENCYLIST_BUILD_LOWPRIORITY), 0) << name;
        got = entries_of(name, rootid);
        ASSERT_EQ(got.size(), 2u) << name;
        EXPECT_EQ(got[0].flags, XPCENTRY_FLAG_OPEN | XPCENTRY_FLAG_TOPLEVEL);
        EXPECT_EQ(got[1], placeholder) << name;
    }
}

TEST_F(BuildCollective, AFailedWriteIsReportedAndLeavesNoFile)
{
    // Written before the limit is set, since the limit holds for the whole process.
    write("zundepfull.zunpat", patcher_filetext({newobj_json("obj-1", "zunrelay a"), newobj_json("obj-2", "zunrelay b")}));
    t_jpatcher *p = load("zundepfull.zunpat");
    ASSERT_NE(p, nullptr);
    // Files may not grow past 64 bytes: the header fits, the patcher does not.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    // The soft limit is lowered and the hard one left alone, so the old value can be set again
    // without privileges.
    small.rlim_cur = 64;
    // By default SIGXFSZ ends the process. When it is ignored, the write past the limit fails with
    // an error that the code can report.
    auto oldsignal = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ConsoleCapture cap;
    long err = build(p, "zundepfull.znf", 0);
    // Put back straight after the build, before GoogleTest or a later test writes files of its
    // own.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldsignal);
    EXPECT_NE(err, 0);
    // Non-zero here shows that the builder noticed the failed write itself and did not leave it to
    // the finishing.
    EXPECT_NE(m_built, 0);
    EXPECT_FALSE(cap.lines(1).empty());
    // Neither the collective nor a part of it is left in the folder.
    std::vector<std::string> left;
    t_folderstate *items = path_openfolder(rootid);
    char item[MAX_FILENAME_CHARS];
    t_fourcc type = 0;
    // If the folder did not open, the loop ends at once, and the empty list fails the comparison
    // below.
    while (items && path_foldernextfile(items, &type, item, 0))
        left.push_back(item);
    path_closefolder(items);
    EXPECT_EQ(left, (std::vector<std::string>{"zundepfull.zunpat"}));
}

} // namespace
