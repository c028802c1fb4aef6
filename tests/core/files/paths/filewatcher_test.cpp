// File watchers: which changes are reported to the owner, once per main
// thread tick, and what starting a watcher on a missing or collective item
// does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "console_capture.h"
#include "file_tree.h"
#include "test_folder.h"
#include "core/files/paths/filewatcher.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/qelem.h"

namespace {

struct Owner {
    t_object ob;
    long reports;
    long path;
};

void owner_filechanged(Owner *x, char *, long path)
{
    x->reports++;
    x->path = path;
}

t_class *owner_class()
{
    static t_class *c = [] {
        t_class *k = class_new("filewatcher_test_owner", as_method(+[]() -> void * { return nullptr; }), nullptr,
                               sizeof(Owner), nullptr, 0);
        class_addmethod(k, as_method(owner_filechanged), "filechanged", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

class Watch : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        owner = static_cast<Owner *>(object_alloc(owner_class()));
        owner->reports = 0;
        witness_owner = static_cast<Owner *>(object_alloc(owner_class()));
        witness_owner->reports = 0;
        write_text(root + "/witness", "w");
        witness = filewatcher_new(&witness_owner->ob, rootid, "witness");
        filewatcher_start(witness);
    }
    void TearDown() override
    {
        for (t_filewatcher *w : {watcher, witness})
            if (w)
                object_free(w);
        object_free(owner);
        object_free(witness_owner);
    }
    t_filewatcher *watch(const char *name)
    {
        watcher = filewatcher_new(&owner->ob, rootid, name);
        filewatcher_start(watcher);
        return watcher;
    }
    // Waits for the watcher's report and runs one main-thread pass.
    void tick_after_report(t_filewatcher *w)
    {
        ASSERT_TRUE(wait_for_report(w));
        sched_dequeue();
    }
    // Runs the main-thread pass once every earlier notice has been read:
    // notices come in order, so once a later change of another file is
    // reported, the earlier ones have set their watchers' checks too.
    void settle()
    {
        write_text(root + "/witness", "w" + std::to_string(++witness_writes));
        tick_after_report(witness);
    }
    static void set_mtime(const std::string &p, const struct timespec &t)
    {
        struct timespec times[2] = {t, t};
        ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
    }
    static struct timespec mtime(const std::string &p)
    {
        struct stat st;
        stat(p.c_str(), &st);
        return st.st_mtim;
    }

    Owner *owner = nullptr;
    Owner *witness_owner = nullptr;
    t_filewatcher *watcher = nullptr;
    t_filewatcher *witness = nullptr;
    int witness_writes = 0;
};

} // namespace

// Changes were compared by whole seconds, so a second save within the same
// second went unreported. The contents' notice now counts by itself.
TEST_F(Watch, TwoSavesWithinOneSecondAreBothReported)
{
    std::string f = root + "/doc.txt";
    write_text(f, "aaaa");
    struct timespec first = mtime(f);
    watch("doc.txt");
    ASSERT_EQ(watcher->w_started, 1);

    write_text(f, "bbbb");
    set_mtime(f, first);                     // the same time and size as before
    settle();
    EXPECT_EQ(owner->reports, 1);

    write_text(f, "cccc");
    set_mtime(f, first);
    settle();
    EXPECT_EQ(owner->reports, 2);
    EXPECT_EQ(owner->path, rootid);
}

TEST_F(Watch, AttributeChangesCountOnlyWhenTheModificationTimeMovesForward)
{
    std::string f = root + "/doc.txt";
    write_text(f, "x");
    struct timespec t = mtime(f);
    watch("doc.txt");

    struct timespec later = t;
    if (++later.tv_nsec == 1000000000)
        later = {t.tv_sec + 1, 0};
    set_mtime(f, later);                     // forward by a nanosecond
    settle();
    EXPECT_EQ(owner->reports, 1);

    set_mtime(f, {t.tv_sec - 100, 0});       // backwards: not a change
    settle();
    EXPECT_EQ(owner->reports, 1);

    filewatcher_forceupdate(watcher);        // forgets what it saw
    sched_dequeue();
    EXPECT_EQ(owner->reports, 2);
}

TEST_F(Watch, ChangesBeforeTheMainThreadRunsGiveOneReport)
{
    make_dirs(root + "/f");
    short folder = folder_id(root + "/f");
    watcher = filewatcher_new(&owner->ob, rootid, "f");     // a name naming a folder watches that folder
    EXPECT_EQ(watcher->w_path, folder);
    EXPECT_STREQ(watcher->w_name, "");
    filewatcher_start(watcher);
    write_text(root + "/f/one", "1");
    write_text(root + "/f/two", "2");
    ASSERT_EQ(rename((root + "/f/two").c_str(), (root + "/f/three").c_str()), 0);
    settle();
    EXPECT_EQ(owner->reports, 1);
    EXPECT_EQ(owner->path, folder);
}

TEST_F(Watch, AMissingItemIsReportedAndACollectiveItemIgnored)
{
    ConsoleCapture cap;
    watch("absent.txt");
    EXPECT_EQ(watcher->w_started, 0);
    EXPECT_TRUE(cap.mentions(0, "filewatcher_start: file ["));
    EXPECT_TRUE(cap.mentions(0, "absent.txt] doesn't appear to exist"));

    t_filewatcher *inside = filewatcher_new(&owner->ob, 10, "entry.txt");
    filewatcher_start(inside);
    EXPECT_EQ(inside->w_started, 0);
    filewatcher_forceupdate(inside);
    sched_dequeue();
    EXPECT_EQ(owner->reports, 0);
    object_free(inside);
}

TEST_F(Watch, AStoppedWatcherReportsNothing)
{
    std::string f = root + "/doc.txt";
    write_text(f, "x");
    watch("doc.txt");
    object_method(watcher, gensym("stop"));
    EXPECT_EQ(watcher->w_started, 0);
    write_text(f, "changed");
    settle();
    EXPECT_EQ(owner->reports, 0);
}
