// Saving a patcher from its view: "saveto" writes the patcher and gives it
// the file's name, folder and title, clean; a write that fails answers
// nonzero and changes nothing, so that the window refuses to close and the
// changes stay; an owner that saves answers first and the patcher is not
// written.
#include "jpatcherlib/views/view/patcherview.h"
#include "jpatcherlib/views/view/patcherview_internal.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/io/filedialog_seam.h"
#include "core/files/paths/path.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "console_capture.h"
#include "jpatcherlib/patcher/file/jpatcher_file.h"
#include "jpatcherlib/views/windows/jwind.h"
#include "patcher_fixtures.h"
#include "seam_scope.h"
#include "test_folder.h"

namespace {

// A window view of the patcher; without a display its window object holds
// no native window.
t_patcherview *window_view(t_jpatcher *p, t_object *owner = nullptr)
{
    // Both classes are registered before the view is made, because object_new_typed finds
    // "patcherview" by its name. This runs again for each view a test makes.
    jwind_initclass();
    patcherview_initclass();
    t_atom av[2];
    atom_setobj(av, p);
    atom_setobj(av + 1, owner);
    // Without an owner the count is 1, so the second atom, which then holds a null object, is not
    // passed on.
    return (t_patcherview *)object_new_typed(gensym("nobox"), gensym("patcherview"), owner ? 2 : 1, av);
}

// Sends "saveto" as an untyped message. Its arguments travel as pointer-sized values, so the
// folder number is widened on the way in and the result narrowed on the way out. Their order
// matches owner_saveto below: name, folder, then a long that is 0 here.
long saveto(t_patcherview *v, const char *name, short path)
{
    return (long)(t_ptr_int)object_method(v, gensym("saveto"), (void *)name, (void *)(t_ptr_int)path, (void *)0);
}

std::string contents(const std::string &file)
{
    // A file that is missing or can't be opened gives an empty string, so a search in it finds
    // nothing and the test fails there without a separate check.
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using ViewSave = TestFolder;

TEST_F(ViewSave, WritesThePatcherAndTakesTheFile)
{
    Patcher p(patcher_json({testbox_json("obj-1", 10, 10)}));
    t_patcherview *v = window_view(p);
    // Dirty is set first, so that the 0 read after saving shows that "saveto" cleared it.
    jpatcher_dirty(p);
    EXPECT_EQ(saveto(v, "story.zunpat", rootid), 0);
    EXPECT_NE(contents(root + "/story.zunpat").find("obj-1"), std::string::npos);
    EXPECT_EQ(object_attr_getsym(p, gensym("filename")), gensym("story.zunpat"));
    // The name and the title drop the extension: "story.zunpat" becomes "story", while "filename"
    // keeps it whole.
    EXPECT_EQ(object_attr_getsym(p, gensym("name")), gensym("story"));
    EXPECT_EQ(object_attr_getsym(v, gensym("title")), gensym("story"));
    EXPECT_EQ(object_attr_getlong(p, gensym("dirty")), 0);
    char path[MAX_PATH_CHARS];
    ASSERT_EQ(path_topathname(rootid, "story.zunpat", path), 0);
    EXPECT_EQ(std::string(object_attr_getsym(v, gensym("filepath"))->s_name), path);
    object_free(v);
}

// A folder nobody can write to, whatever the rights.
short unwritable_folder()
{
    // On Linux /proc belongs to the kernel, which refuses new files there even to root; a plain
    // folder without write permission would still let root write. The check is an EXPECT because
    // the ASSERT macros can't be used in a function that returns a value.
    short proc = 0;
    char name[MAX_FILENAME_CHARS];
    EXPECT_EQ(path_frompathname("/proc", &proc, name), 0);
    return proc;
}

// Tries the failing folder twice: first with "saveto" sent directly, then through the window's
// close, where the advice and the save dialog are answered by the test.
TEST_F(ViewSave, AFailedWriteChangesNothingAndTheWindowStaysOpen)
{
    Patcher p(patcher_json({testbox_json("obj-1", 10, 10)}));
    t_patcherview *v = window_view(p);
    jpatcher_dirty(p);
    // Symbols are unique for their text, so comparing these pointers after the save is enough to
    // show that title and filename kept their values.
    t_symbol *title = object_attr_getsym(v, gensym("title"));
    t_symbol *filename = object_attr_getsym(p, gensym("filename"));
    {
        ConsoleCapture cap;
        EXPECT_NE(saveto(v, "other.zunpat", unwritable_folder()), 0);
        EXPECT_EQ(cap.count(), 1u) << "the failure is posted";
    }
    EXPECT_NE(access("/proc/other.zunpat", F_OK), 0);
    EXPECT_EQ(object_attr_getsym(p, gensym("filename")), filename);
    EXPECT_EQ(object_attr_getsym(v, gensym("title")), title);
    EXPECT_EQ(object_attr_getlong(p, gensym("dirty")), 1);

    // Closed with Save and that folder chosen: refused, still dirty.
    t_shell_seam shell = shell_seam();
    // The answer 1 picks Save, which leads on to the save dialog answered below.
    shell.window_advise = [](t_object *, const char *) -> long { return 1; };
    SeamScope<t_shell_seam> shell_scope(shell_seam_install, shell);
    // Static, because a lambda that captures nothing can still reach it, and a capturing one
    // wouldn't convert to the plain function pointer of the seam. It is assigned on its own line
    // so that a repeated run sets it afresh.
    static short s_folder;
    s_folder = unwritable_folder();
    t_filedialog_seam dialogs = filedialog_seam();
    dialogs.save = [](const t_filedialog_request *, t_filedialog_answer *a) -> long {
        strcpy(a->a_name, "other.zunpat");
        a->a_path = s_folder;
        return FILEDIALOG_CHOSEN;
    };
    SeamScope<t_filedialog_seam> dialog_scope(filedialog_seam_install, dialogs);
    t_object *wind = v->holder;
    ASSERT_NE(wind, nullptr);
    {
        ConsoleCapture cap;
        // The refusal has to come back as -1 through the whole chain: advice, dialog, failed
        // write, close. Were the failure lost on the way, the view would go and the unsaved
        // changes with it.
        EXPECT_EQ(jwind_close(wind), -1);
    }
    EXPECT_TRUE(object_isalive(v));
    EXPECT_EQ(object_attr_getlong(p, gensym("dirty")), 1);
    // The refused close left the view alive, so the test frees it itself.
    object_free(v);
}

// An owner that saves for itself, as the console's window does.
struct SavingOwner {
    // The object header must come first, since the struct is cast to and from t_object. The list
    // is held by pointer because object_alloc runs no C++ constructors; it belongs to the test.
    t_object ob;
    std::vector<std::string> *saved;
};

long owner_saveto(SavingOwner *x, char *name, short, long)
{
    x->saved->push_back(name);
    return 0;
}

TEST_F(ViewSave, AnOwnerThatSavesAnswersFirst)
{
    // The static initializer registers the class once in the process, even when the test is
    // repeated.
    static t_class *c = [] {
        t_class *made = class_new("zunsavingowner", nullptr, nullptr, sizeof(SavingOwner), nullptr, 0);
        // ATOMTYPE_CANT makes the method untyped, so it gets the raw pointer and numbers that
        // saveto passes instead of atoms.
        class_addmethod(made, (method)owner_saveto, "saveto", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    std::vector<std::string> saved;
    auto *owner = (SavingOwner *)object_alloc(c);
    owner->saved = &saved;
    Patcher p(patcher_json({testbox_json("obj-1", 10, 10)}));
    t_patcherview *v = window_view(p, (t_object *)owner);
    t_symbol *filename = object_attr_getsym(p, gensym("filename"));
    // The 0 is owner_saveto's answer; the recorded name, the absent file and the unchanged
    // filename together show that the view stopped there.
    EXPECT_EQ(saveto(v, "text.txt", rootid), 0);
    EXPECT_EQ(saved, (std::vector<std::string>{"text.txt"}));
    EXPECT_NE(access((root + "/text.txt").c_str(), F_OK), 0) << "the patcher is not written";
    EXPECT_EQ(object_attr_getsym(p, gensym("filename")), filename);
    // The view goes before its owner, as it was made with a pointer to it.
    object_free(v);
    object_free(owner);
}

} // namespace
