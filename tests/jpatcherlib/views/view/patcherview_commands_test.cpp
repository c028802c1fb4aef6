// The patcher view's editing commands and the messages it passes on: the
// enablers the menus ask through "updatecommand" (the box being edited
// first, then the lock); the owner answering a command first; "window"
// with "exec" re-creating the window without a close-bang or a passed-on
// activation, also when the patcher sends it; the file types a document is
// saved with.
#include "jpatcherlib/views/view/patcherview_internal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/io/filetype.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/object_call.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/data/clipboard.h"
#include "jpatcherlib/patcher/file/jpatcher_file.h"
#include "jpatcherlib/patcher/access/jpatcher_accessors.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/views/editing/PatcherComponent.h"
#include "offscreen_view.h"
#include "patcher_fixtures.h"
#include "test_folder.h"

namespace {

constexpr t_fourcc k_json = FOURCC('J', 'S', 'O', 'N');

// The clipboard set to a text for the length of a scope, emptied after.
class ClipboardText {
public:
    // Clears the clipboard before setting it, so nothing from an earlier scope mixes with the
    // text. With an empty text it is just left cleared.
    explicit ClipboardText(const std::string &text)
        : clip((t_clipboard *)object_new(gensym("nobox"), gensym("clipboard")))
    {
        clipboard_clear(clip);
        if (!text.empty())
            clipboard_setdata(clip, (long)text.size(), CLIPBOARD_TYPE_TEXT, text.data());
    }
    ~ClipboardText()
    {
        clipboard_clear(clip);
        object_free(clip);
    }

private:
    t_clipboard *clip;
};

// The order here is the order of the names in the strings that enabled builds, so the expected
// values must follow it.
const char *const k_names[] = {"cut", "copy", "copycompressed", "paste", "clr", "dup"};

// Asks the view about each command in turn and joins the names that get a nonzero answer with
// single spaces, for example "clr dup". The result is empty when none is enabled.
std::string enabled(t_object *view)
{
    std::string out;
    for (const char *name : k_names) {
        long handled = 0;
        if (object_method(view, gensym("updatecommand"), gensym(name), &handled))
            out += std::string(out.empty() ? "" : " ") + name;
    }
    return out;
}

// An owner with "paste" answering the result it is told to, counting calls.
struct PasteOwner {
    t_object ob;
    // Goes back to the view as the command's result: 1 says the paste was dealt with, 0 leaves it
    // to the view.
    long answer;
    long calls;
};

// The answer travels in rv, while the returned error code is 0 in both cases. The view therefore
// has to look at rv to learn whether the owner took the command.
t_err pasteowner_paste(PasteOwner *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    x->calls++;
    atom_setlong(rv, x->answer);
    return 0;
}

t_err pasteowner_getdefext(void *, char *ext)
{
    strcpy(ext, ".txt");
    return 0;
}

t_class *pasteowner_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zunpasteowner", nullptr, nullptr, sizeof(PasteOwner), nullptr, 0);
        // Registered with a type that hands the method a result atom, which pasteowner_paste needs
        // for its answer.
        class_addmethod(made, (method)pasteowner_paste, "paste", ATOMTYPE_GIMMEBACK, 0);
        class_addmethod(made, (method)pasteowner_getdefext, "getdefext", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

// Boxes a and b joined by a cord, and c, in an unlocked view.
class ViewCommands : public TestFolder {
protected:
    // The base class is set up first; the patcher and view are held by pointer so that they can be
    // made after it, and taken down before it in TearDown.
    void SetUp() override
    {
        TestFolder::SetUp();
        p = std::make_unique<Patcher>(patcher_json(
            {testbox_json("a", 10, 10), testbox_json("b", 10, 60), testbox_json("c", 200, 10)},
            {cord_json("a", 0, "b", 0)}));
        view = std::make_unique<OffscreenView>(*p, 400, 300);
        view->set_locked(false);
    }
    void TearDown() override
    {
        // The view goes before the patcher it shows, and both go before the base class is taken
        // down.
        view.reset();
        p.reset();
        TestFolder::TearDown();
    }
    PatcherComponent &pc() { return view->component(); }
    void select_box(const char *id)
    {
        t_atom a;
        atom_setsym(&a, gensym(id));
        pc().setSelectedBoxes(1, &a);
    }
    // JSON patcher text of box c.
    std::string copied_box()
    {
        // Besides returning the text, this leaves it on the clipboard, and the owner test counts
        // on that for something to paste. The selection is cleared at the end so the caller starts
        // without one.
        select_box("c");
        pc().menu_copy(false);
        auto *clip = (t_clipboard *)object_new(gensym("nobox"), gensym("clipboard"));
        t_handle h = sysmem_newhandle(0);
        clipboard_getdata(clip, h, CLIPBOARD_TYPE_TEXT);
        // Copies the text up to its first zero byte, and has to happen before the handle is freed.
        std::string text = *h;
        sysmem_freehandle(h);
        object_free(clip);
        pc().clearSelection();
        return text;
    }

    std::unique_ptr<Patcher> p;
    std::unique_ptr<OffscreenView> view;
};

TEST_F(ViewCommands, EnablersFollowTheEditBoxThenTheLock)
{
    const std::string patcher_text = copied_box();
    // Checks that the copy really produced patcher text; without it the cases that expect a
    // patcher on the clipboard would fail for an unrelated reason.
    ASSERT_NE(patcher_text.find("\"boxes\""), std::string::npos) << patcher_text;
    // The last two cases differ only in the clipboard: while a box is being edited, plain words
    // enable "paste" and patcher text does not. The second case shows that a cord can be cleared
    // but not cut, copied or duplicated.
    struct Case {
        const char *what;
        const char *box;         // selected, or null
        bool cord;               // the cord selected
        bool locked;
        bool editing;            // box c's text being edited
        std::string clipboard;
        const char *expected;
    } cases[] = {
        {"nothing selected, text on the clipboard", nullptr, false, false, false, "words", ""},
        {"a lone cord", nullptr, true, false, false, "", "clr"},
        {"a box, a patcher on the clipboard", "c", false, false, false, patcher_text,
         "cut copy copycompressed paste clr dup"},
        {"locked without a focused box", nullptr, false, true, false, patcher_text, ""},
        {"editing, text and a patcher on the clipboard", nullptr, false, false, true, patcher_text, "clr dup"},
        {"editing, plain text on the clipboard", nullptr, false, false, true, "words", "paste clr dup"},
    };
    for (const Case &c : cases) {
        // Lives for one pass of the loop, so the clipboard is emptied before the next case sets
        // its own.
        ClipboardText clip(c.clipboard);
        view->set_locked(c.locked);
        // Removes the selection of the case before; otherwise box c would still count as selected
        // in the locked case.
        pc().clearSelection();
        if (c.box)
            select_box(c.box);
        if (c.cord) {
            t_atom a;
            // A cord has no id to select it by, so the atom holds the object itself. The patcher
            // has a single cord, which makes the first one the right one.
            atom_setobj(&a, jpatcher_get_firstline(*p));
            pc().setSelectedLines(1, &a);
        }
        // Set in every case, with null where nothing is edited, so the edit box of one case does
        // not carry over to the next.
        pc().setCurrentEditBox(c.editing ? pc().boxComponentFromBox(jpatcher_getboxfromid(*p, gensym("c")))
                                         : nullptr);
        EXPECT_EQ(enabled(*view), c.expected) << c.what;
    }
    pc().setCurrentEditBox(nullptr);
}

TEST_F(ViewCommands, AnOwnerThatHandlesACommandKeepsTheViewFromRunningIt)
{
    // The returned text is not needed here; the call is made to put box c on the clipboard.
    copied_box();
    auto *owner = (PasteOwner *)object_alloc(pasteowner_class());
    object_attr_setobj(*view, gensym("owner"), (t_object *)owner);
    struct Case {
        long answer;
        // The patcher starts with 3 boxes. Answer 1 stops the view, so 3 remain; answer 0 lets it
        // paste the copied box, which makes 4. The order matters, as the second case builds on the
        // unchanged count of the first.
        long boxes_after;
    } cases[] = {{1, 3}, {0, 4}};
    for (const Case &c : cases) {
        owner->answer = c.answer;
        owner->calls = 0;
        t_atom rv;
        object_method_typed(*view, gensym("paste"), 0, nullptr, &rv);
        // The owner is asked exactly once whether or not it takes the command.
        EXPECT_EQ(owner->calls, 1) << c.answer;
        EXPECT_EQ(jpatcher_getcount(*p), c.boxes_after) << c.answer;
    }
    char ext[32] = "";
    object_method(*view, gensym("getdefext"), ext);
    EXPECT_STREQ(ext, ".txt");
    // The view outlives the owner in this test, so its reference is taken away before the owner is
    // freed.
    object_attr_setobj(*view, gensym("owner"), nullptr);
    object_free(owner);
}

TEST_F(ViewCommands, SavedTypesAndTheHelpSuffixOfAnOldFormatFileUntilSaved)
{
    long count = 0;
    t_fourcc *types = nullptr;
    EXPECT_EQ((long)(t_ptr_int)object_method(*view, gensym("gettypelist"), &count, &types), 0);
    ASSERT_EQ(count, 1);
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types[0], k_json);
    // The view allocates the list of types, and the caller owns it and frees it.
    sysmem_freeptr(types);
    // A null count is refused with -1 instead of being written to.
    EXPECT_EQ((long)(t_ptr_int)object_method(*view, gensym("gettypelist"), nullptr, &types), -1);
    t_fourcc type = 0;
    object_method(*view, gensym("getdeftype"), &type);
    EXPECT_EQ(type, k_json);

    // An old-format patcher read from "demo.help".
    t_atom args[4];
    for (int i = 0; i < 4; i++)
        atom_setlong(args + i, i == 2 ? 300 : 100);
    auto *old = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 4, args);
    ASSERT_NE(old, nullptr);
    jpatcher_pop(old, 0);
    jpatcher_filename(old, gensym("demo.help"), rootid);
    {
        // The inner scope ends this view before its patcher is freed below. The same view is asked
        // before and after the save, so the change from ".zunhelp" to ".zunpat" comes from the
        // save alone.
        OffscreenView help(old, 200, 100);
        char ext[32] = "";
        object_method(help, gensym("getdefext"), ext);
        EXPECT_STREQ(ext, ".zunhelp");
        ASSERT_EQ(jpatcher_saveto(old, help, "demo.zunpat", rootid, 0), 0);
        object_method(help, gensym("getdefext"), ext);
        EXPECT_STREQ(ext, ".zunpat");
    }
    object_free(old);
    char ext[32] = "";
    object_method(*view, gensym("getdefext"), ext);
    EXPECT_STREQ(ext, ".zunpat");
}

// A holder that records the "window" messages it gets, with the view's
// flags while it handles them.
struct WindowProbe {
    t_object ob;
};
// One received message together with the two view flags as they stood during the call. Reading
// them afterwards would not do, since the view puts recreating back once the message has been
// passed on.
struct WindowHeard {
    std::string first;
    long count;
    char recreating;
    char skipactivation;
};
std::vector<WindowHeard> s_heard;
// The view whose flags are recorded. The probe receives no pointer to it, so the test sets it
// here; while it is null, the flags are recorded as -1.
t_patcherview *s_probed = nullptr;

void windowprobe_window(WindowProbe *, t_object *, long count, t_atom *av)
{
    s_heard.push_back({atom_getsym(av)->s_name, count, s_probed ? s_probed->recreating : (char)-1,
                       s_probed ? s_probed->skipactivation : (char)-1});
}

void *windowprobe_new(t_symbol *, long, t_atom *)
{
    return object_alloc(class_findbyname(gensym("nobox"), gensym("zunwindowprobe")));
}

t_patcherview *probed_view(t_jpatcher *p)
{
    patcherview_initclass();
    // The probe class must be registered before the view is made, because the view is given its
    // name and creates its holder from it. The static local keeps this to one registration.
    static t_class *c = [] {
        t_class *made = class_new("zunwindowprobe", (method)windowprobe_new, nullptr, sizeof(WindowProbe), nullptr,
                                  ATOMTYPE_GIMME, 0);
        class_addmethod(made, (method)windowprobe_window, "window", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    (void)c;
    // The view takes the patcher first and the name of the holder's class second.
    t_atom av[2];
    atom_setobj(av, p);
    atom_setsym(av + 1, gensym("zunwindowprobe"));
    return (t_patcherview *)object_new_typed(gensym("nobox"), gensym("patcherview"), 2, av);
}

TEST(PatcherViewWindow, ExecReCreatesTheWindowOnlyForAShownView)
{
    Patcher p;
    t_patcherview *view = probed_view(p);
    ASSERT_NE(view, nullptr);
    s_probed = view;
    s_heard.clear();
    t_atom av[2];
    atom_setsym(av, gensym("exec"));
    atom_setsym(av + 1, gensym("flags"));

    object_method(view, gensym("window"), p.get(), (void *)(t_ptr_int)1, av);   // hidden
    // The count of 0 means there is no "exec" to find, and the message is expected not to reach
    // the holder at all.
    object_method(view, gensym("window"), p.get(), (void *)(t_ptr_int)0, av);   // nothing to pass
    object_method(view, gensym("makevisible"));
    object_method(view, gensym("window"), p.get(), (void *)(t_ptr_int)1, av);
    // Both flags are read before the patcher sends its own message, which would change them again.
    char left = view->recreating;
    char skip = view->skipactivation;
    // The patcher's own "window" reaches the holder through its view.
    view->skipactivation = 0;
    object_method_typed(p.get(), gensym("window"), 2, av, nullptr);

    // Four messages are sent and three heard, as the empty one is dropped. Entry 0 comes from the
    // hidden view, entry 1 from the shown view and entry 2 from the patcher.
    ASSERT_EQ(s_heard.size(), 3u);
    EXPECT_EQ(s_heard[0].recreating, 0);
    EXPECT_EQ(s_heard[0].skipactivation, 0);
    EXPECT_EQ(s_heard[1].recreating, 1);
    EXPECT_EQ(s_heard[1].skipactivation, 1);
    EXPECT_EQ(left, 0) << "the recreating flag stays as it was";
    EXPECT_EQ(skip, 1) << "the next activation is not passed on";
    EXPECT_EQ(s_heard[2].first, "exec");
    EXPECT_EQ(s_heard[2].count, 2);
    EXPECT_EQ(s_heard[2].recreating, 1);
    // Cleared before the view is freed, so a "window" message arriving during or after that does
    // not read the flags of a dead view.
    s_probed = nullptr;
    object_free(view);
}

} // namespace
