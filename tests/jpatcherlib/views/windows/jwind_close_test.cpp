// Closing and saving windows through a recording owner, with the save
// question and the save dialog answered by script: the name the question
// gives, Cancel, Don't Save, Save to the owner's file or through the dialog,
// a referenced window only hidden, the owner's "okclose" codes, dirty
// subpatcher windows asked about first (one of them cancelled keeps its
// parent), "closeall" stopping at a window that forbids closing, the name
// the dialog proposes, and a modal window refusing every close. Each case
// runs in a start of this program of its own with an X server as display,
// as closing walks the toolkit's windows.
#include "jpatcherlib/views/windows/jwind.h"
#include "jpatcherlib/views/windows/jwind_internal.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstddef>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "core/files/io/filedialog_seam.h"
#include "core/files/paths/path.h"
#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/containers/class_attr.h"
#include "core/kernel/containers/object_attr.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/kernel/seams/shell_seam.h"
#include "gui_session.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "patcher_fixtures.h"
#include "seam_scope.h"

namespace {

using namespace zun_test;

// What the owners, the question and the dialog were asked, in order.
std::vector<std::string> &events()
{
    static std::vector<std::string> log;
    return log;
}

// An owner as a patcher view is one, recording what the window asks of it.
struct Owner {
    t_object ob;
    char dirty;
    t_symbol *filename, *name, *title, *filepath, *savefilepath;
    t_object *patcher;
    const char *label;      // names it in the log
    t_object *wind;         // its window object, freed by its "close"
    long okclose_code;      // what "okclose" answers (0: ask the user)
    long forbid;
    long refcountoverride;
    long saveto_result;
};

void log_of(Owner *x, const std::string &what)
{
    events().push_back(std::string(x->label) + " " + what);
}

long owner_close(Owner *x)
{
    log_of(x, "close");
    if (x->wind)
        object_free(x->wind);
    x->wind = nullptr;
    return 0;
}

long owner_okclose(Owner *x, char *, short *code)
{
    *code = (short)x->okclose_code;
    return 0;
}

long owner_forbidclose(Owner *x)
{
    return x->forbid;
}

long owner_refcountoverride(Owner *x)
{
    return x->refcountoverride;
}

void owner_hidewindow(Owner *x)
{
    log_of(x, "hidewindow");
}

long owner_saveto(Owner *x, char *name, short path, long flag)
{
    log_of(x, "saveto " + std::string(name) + " " + std::to_string(path) + " " + std::to_string(flag));
    if (x->saveto_result == 0)
        x->dirty = 0;
    return x->saveto_result;
}

void owner_getdefext(Owner *, char *ext)
{
    strcpy(ext, ".zunpat");
}

t_class *owner_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zunclosingowner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
        class_addmethod(made, (method)owner_close, "close", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)owner_okclose, "okclose", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)owner_forbidclose, "forbidclose", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)owner_refcountoverride, "refcountoverride", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)owner_hidewindow, "hidewindow", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)owner_saveto, "saveto", ATOMTYPE_CANT, 0);
        class_addmethod(made, (method)owner_getdefext, "getdefext", ATOMTYPE_CANT, 0);
        class_addattr(made, (t_object *)attr_offset_new("dirty", gensym("char"), 0, nullptr, nullptr,
                                                        offsetof(Owner, dirty)));
        for (auto [name, offset] : {std::pair{"filename", offsetof(Owner, filename)}, {"name", offsetof(Owner, name)},
                                    {"title", offsetof(Owner, title)}, {"filepath", offsetof(Owner, filepath)},
                                    {"savefilepath", offsetof(Owner, savefilepath)}})
            class_addattr(made, (t_object *)attr_offset_new(name, gensym("symbol"), 0, nullptr, nullptr, offset));
        class_addattr(made, (t_object *)attr_offset_new("patcher", gensym("object"), 0, nullptr, nullptr,
                                                        offsetof(Owner, patcher)));
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

// A recording owner with its window.
Owner *owner(const char *label, bool dirty, t_object *patcher = nullptr)
{
    auto *x = (Owner *)object_alloc(owner_class());
    x->label = label;
    x->dirty = dirty;
    x->filename = x->name = x->title = x->filepath = x->savefilepath = gensym("");
    x->patcher = patcher;
    t_atom a;
    atom_setobj(&a, x);
    x->wind = (t_object *)object_new_typed(gensym("nobox"), gensym("jwind"), 1, &a);
    return x;
}

void forget(Owner *x)
{
    if (x->wind)
        object_free(x->wind);
    object_free(x);
}

// The save question answered from a queue (Cancel when it runs dry), and
// the recent files recorded.
std::deque<long> &answers()
{
    static std::deque<long> queue;
    return queue;
}

long scripted_advise(t_object *, const char *question)
{
    events().push_back(std::string("ask ") + question);
    long answer = answers().empty() ? 3 : answers().front();
    if (!answers().empty())
        answers().pop_front();
    return answer;
}

void recorded_recent(const char *name, short)
{
    events().push_back(std::string("recent ") + name);
}

// The save dialog as the display would show it: the proposed name is
// recorded and the dialog cancelled, unless a name to choose was given.
std::string s_chosen;
short s_chosen_folder = 0;

long recorded_save(const t_filedialog_request *r, t_filedialog_answer *a)
{
    events().push_back(std::string("dialog ") + (r->r_name ? r->r_name : ""));
    if (s_chosen.empty())
        return FILEDIALOG_CANCELLED;
    strcpy(a->a_name, s_chosen.c_str());
    a->a_path = s_chosen_folder;
    return FILEDIALOG_CHOSEN;
}

// The folder of the private home, by its path identifier.
short home_folder()
{
    std::string probe = std::string(getenv("HOME")) + "/probe.txt";
    FILE *f = fopen(probe.c_str(), "w");
    if (f)
        fclose(f);
    short folder = 0;
    char file[MAX_FILENAME_CHARS];
    EXPECT_EQ(path_frompathname(probe.c_str(), &folder, file), 0);
    return folder;
}

::testing::AssertionResult checks_pass(const XServer &x, const std::string &name)
{
    return window_checks_pass(x, "ClosingChecks." + name);
}

class ClosingChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!in_window_checks())
            GTEST_SKIP() << "run by the Closing tests on their own X server";
        jwind_initclass();
        events().clear();
        answers().clear();
        s_chosen.clear();
        t_shell_seam shell = shell_seam();
        shell.window_advise = scripted_advise;
        shell.recent_add = recorded_recent;
        shell_scope = std::make_unique<SeamScope<t_shell_seam>>(shell_seam_install, shell);
        t_filedialog_seam dialogs = filedialog_seam();
        dialogs.save = recorded_save;
        dialog_scope = std::make_unique<SeamScope<t_filedialog_seam>>(filedialog_seam_install, dialogs);
    }
    void TearDown() override
    {
        dialog_scope.reset();
        shell_scope.reset();
    }
    std::unique_ptr<SeamScope<t_shell_seam>> shell_scope;
    std::unique_ptr<SeamScope<t_filedialog_seam>> dialog_scope;
};

class Closing : public ::testing::Test {
protected:
    void SetUp() override { ZUN_REQUIRE_GUI_TOOLS(); }
};

// A case: the test Closing.NAME starts an X server and runs
// ClosingChecks.NAME, whose body follows, in a start of this program on it.
#define CLOSING_CASE(NAME)                                   \
    TEST_F(Closing, NAME)                                    \
    {                                                        \
        XServer x;                                           \
        ASSERT_TRUE(x.started());                            \
        EXPECT_TRUE(checks_pass(x, #NAME));                  \
    }                                                        \
    TEST_F(ClosingChecks, NAME)

CLOSING_CASE(TheSaveQuestionAndItsAnswers)
{
    // The name asked about: the file name, else the name, else the title.
    struct NameCase {
        const char *filename, *name, *title, *asked;
    };
    for (const NameCase &c : {NameCase{"f.zunpat", "n", "t", "f.zunpat"}, NameCase{"", "n", "t", "n"},
                              NameCase{"", "", "t", "t"}, NameCase{"", "", "", ""}}) {
        events().clear();
        Owner *o = owner("a", true);
        o->filename = gensym(c.filename);
        o->name = gensym(c.name);
        o->title = gensym(c.title);
        answers() = {3};   // Cancel
        EXPECT_EQ(jwind_close(o->wind), -1);
        EXPECT_EQ(events(), (std::vector<std::string>{std::string("ask Save changes to \"") + c.asked +
                                                      "\" before closing?"}));
        EXPECT_NE(o->wind, nullptr);
        EXPECT_EQ(o->dirty, 1);
        forget(o);
    }

    // Don't Save: clean, and closed.
    events().clear();
    Owner *o = owner("a", true);
    answers() = {2};
    EXPECT_EQ(jwind_close(o->wind), 0);
    EXPECT_EQ(o->dirty, 0);
    EXPECT_EQ(events().back(), "a close");
    forget(o);

    // Save: to the owner's own file, then closed.
    std::string home = getenv("HOME");
    short folder = home_folder();
    fclose(fopen((home + "/doc.zunpat").c_str(), "w"));   // the owner's file exists
    events().clear();
    o = owner("a", true);
    o->filepath = gensym((home + "/doc.zunpat").c_str());
    answers() = {1};
    EXPECT_EQ(jwind_close(o->wind), 0);
    EXPECT_EQ(events(), (std::vector<std::string>{"ask Save changes to \"\" before closing?",
                                                  "a saveto doc.zunpat " + std::to_string(folder) + " 0",
                                                  "a close"}));
    forget(o);

    // A save that fails falls back to the dialog; cancelled there, the
    // close is refused and the changes stay.
    events().clear();
    o = owner("a", true);
    o->filepath = gensym((home + "/doc.zunpat").c_str());
    o->saveto_result = -1;
    answers() = {1};
    EXPECT_EQ(jwind_close(o->wind), -1);
    ASSERT_EQ(events().size(), 3u);
    EXPECT_EQ(events()[2], "dialog doc.zunpat");
    EXPECT_NE(o->wind, nullptr);
    EXPECT_EQ(o->dirty, 1);
    forget(o);
}

CLOSING_CASE(ReferencesOkcloseAndTheDialogsName)
{
    // A referenced window is only hidden, unless its owner overrides.
    Owner *o = owner("a", true);
    object_method(o->wind, gensym("retain"));
    EXPECT_EQ(jwind_close(o->wind), 0);
    EXPECT_EQ(events(), (std::vector<std::string>{"a hidewindow"}));
    EXPECT_NE(o->wind, nullptr);
    o->refcountoverride = 1;
    o->okclose_code = 2;
    EXPECT_EQ(jwind_close(o->wind), 0);
    EXPECT_EQ(events().back(), "a close");
    forget(o);

    // The owner's codes: 2 cleans and closes, 3 closes, 4 refuses; none asks.
    struct CodeCase {
        long code, result;
        char dirty_after;
    };
    for (const CodeCase &c : {CodeCase{2, 0, 0}, CodeCase{3, 0, 1}, CodeCase{4, -1, 1}}) {
        events().clear();
        o = owner("a", true);
        o->okclose_code = c.code;
        EXPECT_EQ(jwind_close(o->wind), c.result) << c.code;
        EXPECT_EQ(o->dirty, c.dirty_after) << c.code;
        EXPECT_EQ(events(), c.result == 0 ? std::vector<std::string>{"a close"} : std::vector<std::string>{})
            << c.code;
        forget(o);
    }

    // Save as proposes the file's name, else the name with the default
    // extension, else "Untitled" with it; after a save there it is recent.
    struct NameCase {
        const char *name, *proposed;
    };
    for (const NameCase &c : {NameCase{"", "Untitled.zunpat"}, NameCase{"doc", "doc.zunpat"}}) {
        events().clear();
        o = owner("a", false);
        o->name = gensym(c.name);
        EXPECT_EQ(jwind_save(o->wind), -1);
        EXPECT_EQ(events(), (std::vector<std::string>{std::string("dialog ") + c.proposed}));
        forget(o);
    }
    events().clear();
    s_chosen_folder = home_folder();
    s_chosen = "chosen.zunpat";
    o = owner("a", false);
    EXPECT_EQ(jwind_saveas(o->wind), 0);
    ASSERT_EQ(events().size(), 3u);
    EXPECT_EQ(events()[1].rfind("a saveto chosen.zunpat ", 0), 0u) << events()[1];
    EXPECT_EQ(events()[2], "recent chosen.zunpat");
    forget(o);
}

CLOSING_CASE(AModalWindowInFrontRefusesEveryClose)
{
    Owner *o = owner("a", false);
    juce::Component modal;
    modal.setBounds(0, 0, 50, 50);
    modal.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    modal.setVisible(true);
    modal.enterModalState(false);
    EXPECT_EQ(jwind_close(o->wind), -1);
    EXPECT_NE(o->wind, nullptr);
    modal.exitModalState(0);
    EXPECT_EQ(jwind_close(o->wind), 0);
    EXPECT_EQ(o->wind, nullptr);
    forget(o);
}

CLOSING_CASE(SubwindowsAndCloseAll)
{
    Patcher outer(patcher_json({subbox_json("zuntestsub", "sub", "", patcher_json({}))}));
    auto *inner = (t_object *)object_method(jbox_get_object(jpatcher_get_firstobject((t_jpatcher *)outer)), gensym("subpatcher"),
                                            (void *)0, nullptr);
    ASSERT_NE(inner, nullptr);

    // A clean parent asks about its dirty subpatcher's window first;
    // cancelled there, both stay.
    Owner *parent = owner("parent", false, (t_object *)(t_jpatcher *)outer);
    Owner *sub = owner("sub", true, inner);
    sub->title = gensym("sub");
    answers() = {3};
    EXPECT_EQ(jwind_close(parent->wind), -1);
    EXPECT_EQ(events(), (std::vector<std::string>{"ask Save changes to \"sub\" before closing?"}));
    EXPECT_NE(parent->wind, nullptr);
    EXPECT_NE(sub->wind, nullptr);

    // "okclose" 3 closes at once, without asking about subwindows.
    events().clear();
    parent->dirty = 1;
    parent->okclose_code = 3;
    EXPECT_EQ(jwind_close(parent->wind), 0);
    EXPECT_EQ(events(), (std::vector<std::string>{"parent close"}));
    EXPECT_NE(sub->wind, nullptr);
    forget(parent);

    // Don't Save: the subwindow closes, then its parent.
    events().clear();
    parent = owner("parent", false, (t_object *)(t_jpatcher *)outer);
    answers() = {2};
    EXPECT_EQ(jwind_close(parent->wind), 0);
    EXPECT_EQ(events(), (std::vector<std::string>{"ask Save changes to \"sub\" before closing?", "sub close",
                                                  "parent close"}));
    forget(parent);
    forget(sub);

    // Close all: a forbidding window stops it and stays, with the windows
    // not reached yet.
    events().clear();
    Owner *a = owner("a", false);
    Owner *b = owner("b", false);
    Owner *c = owner("c", false);
    b->forbid = 1;
    EXPECT_EQ(jwind_closeall(), -1);
    EXPECT_NE(b->wind, nullptr);
    EXPECT_EQ(events().size(), 1u);
    EXPECT_EQ((a->wind == nullptr) + (c->wind == nullptr), 1);
    b->forbid = 0;
    EXPECT_EQ(jwind_closeall(), 0);
    for (Owner *o : {a, b, c}) {
        EXPECT_EQ(o->wind, nullptr) << o->label;
        forget(o);
    }
}

} // namespace
