// Receiving drags in a real (offscreen) patcher view: the editing component
// and the box components take only live drags, hand them to the patcher or
// the box, hint the action in the clue window (a recording stand-in) and
// perform the drop; a box ends its drag ring with the drop.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "drag_rows.h"
#include "offscreen_view.h"
#include "patcher_fixtures.h"
#include "seam_scope.h"

#include "core/kernel/containers/attr.h"
#include "core/kernel/containers/class_attr.h"
#include "jpatcherlib/patcher/dataview/dataview_seam.h"
#include "jpatcherlib/patcher/drag/jdrag.h"
#include "jpatcherlib/patcher/drag/jdrag_runtime.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "jpatcherlib/views/box/BoxComponent.h"
#include "jpatcherlib/views/drag/DragRecipient.h"
#include "jpatcherlib/views/input/jkeys_toolkit.h"
#include "jpatcherlib/views/view/patcherview_internal.h"

namespace {

// The clue window's texts, recorded.
std::vector<std::pair<std::string, std::string>> s_clues;

// Only showtext is replaced in a copy of the current seam. It reads both names at once, so neither
// symbol may be null.
t_cluewindow_seam recording_clues()
{
    t_cluewindow_seam t = cluewindow_seam();
    t.showtext = [](t_symbol *heading, t_symbol *text, long) { s_clues.push_back({heading->s_name, text->s_name}); };
    return t;
}

// Members are built in this order and destroyed in reverse: the view needs the patcher, and the
// rows must exist before the drag takes one as its source.
struct RecipientFixture : ::testing::Test {
    Patcher p{patcher_json({testbox_json("obj-1", 100, 100)}, {})};
    OffscreenView view{p, 600, 400};
    SeamScope<t_cluewindow_seam> clues{cluewindow_seam_install, recording_clues()};
    DragRows rows;
    DragRow *row = rows.row("audiofile", "drum.aif");
    t_jdrag *d = jdrag_new();

    RecipientFixture()
    {
        // The record is shared by all tests in this file, so each one has to start with it empty.
        s_clues.clear();
        view.set_locked(false);
        jdrag_addsource(d, (t_object *)row, nullptr);
    }
    // The drag is released in the destructor's body, while `rows` and the row it refers to are
    // still alive.
    ~RecipientFixture() override { jdrag_release(d); }
    juce::DragAndDropTarget::SourceDetails details(const juce::String &text, int x = 20, int y = 30)
    {
        // The text is all that identifies the drag here: there is no source component, and the
        // point is relative to the component that receives it.
        return {juce::var(text), nullptr, {x, y}};
    }
    juce::String text() { return jdrag_tostring(d); }
    long boxes()
    {
        long n = 0;
        for (t_jbox *b = jpatcher_getfirstobject(p); b; b = jbox_get_nextobject(b))
            n++;
        return n;
    }
};

} // namespace

TEST_F(RecipientFixture, TheEditingComponentTakesLiveDragsHintsAndDrops)
{
    PatcherComponent &c = view.component();
    t_jdrag *gone = jdrag_new();
    // The text is taken while the drag lives and used after its release, so it is well formed but
    // names a drag that no longer exists.
    juce::String gone_text = jdrag_tostring(gone);
    jdrag_release(gone);
    for (const juce::String &bad : {gone_text, juce::String("0"), juce::String("not a drag"), juce::String()})
        EXPECT_FALSE(c.isInterestedInDragSource(details(bad))) << bad;

    // The toolkit asks for interest before it sends an enter, and the test keeps that order, also
    // when it comes back after the exit below.
    ASSERT_TRUE(c.isInterestedInDragSource(details(text())));
    c.itemDragEnter(details(text()));
    c.itemDragMove(details(text()));
    // back() on an empty vector is undefined, so a missing hint must stop the test here.
    ASSERT_FALSE(s_clues.empty());
    EXPECT_EQ(s_clues.back(), (std::pair<std::string, std::string>{"Drag audiofile to patcher",
                                                                   "Create a message box with 'open drum.aif'"}));
    c.itemDragExit(details(text()));
    EXPECT_EQ(s_clues.back(), (std::pair<std::string, std::string>{"", ""})) << "leaving clears the clue";

    ASSERT_TRUE(c.isInterestedInDragSource(details(text())));
    long before = boxes();
    c.itemDropped(details(text(), 200, 50));
    EXPECT_EQ(boxes(), before + 1);

    // The drag itself is still live and was accepted a moment ago, so the refusal can only come
    // from the lock.
    view.set_locked(true);
    EXPECT_FALSE(c.isInterestedInDragSource(details(text()))) << "a locked view offers nothing for an audio file";
}

TEST(DragHint, OptionNamesTheSecondOfTwoOrAnnouncesAMenu)
{
    Patcher p{patcher_json({}, {})};
    jpatcher_set_locked(p, 0);
    DragRows rows;
    DragRow *row = rows.row("audiofile", "drum.aif");
    t_jdrag *d = jdrag_new();
    jdrag_addsource(d, (t_object *)row, nullptr);
    // This asks the patcher to put its own actions on the drag; the first hint below is worked out
    // from them.
    ASSERT_TRUE(object_method(p, gensym("acceptsdrag"), d, nullptr));
    juce::String heading, text;
    DragRecipient::dragHint(d, (t_object *)(t_jpatcher *)p, JMOD_OPTION, heading, text);
    EXPECT_EQ(heading, "Drag audiofile to patcher");
    // With the option key and more than two actions no single one can be named, so the text
    // announces the menu instead.
    EXPECT_EQ(text, "Multiple actions possible, menu will appear when item dropped");
    // Two known actions replace the patcher's, so the texts show which one is picked: the second
    // with the option key, the first without.
    jdrag_clearactions(d);
    jdrag_add(d, nullptr, gensym("one"), "first", nullptr);
    jdrag_add(d, nullptr, gensym("two"), "second", nullptr);
    DragRecipient::dragHint(d, (t_object *)(t_jpatcher *)p, JMOD_OPTION, heading, text);
    EXPECT_EQ(text, "second");
    DragRecipient::dragHint(d, (t_object *)(t_jpatcher *)p, 0, heading, text);
    EXPECT_EQ(text, "first");
    jdrag_clearactions(d);
    DragRecipient::dragHint(d, (t_object *)(t_jpatcher *)p, 0, heading, text);
    EXPECT_EQ(text, "") << "no action, no text";
    // Without a role the heading falls back to the word "item".
    row->dragrole = nullptr;
    DragRecipient::dragHint(d, (t_object *)(t_jpatcher *)p, 0, heading, text);
    EXPECT_EQ(heading, "Drag item to patcher");
    jdrag_release(d);
}

TEST_F(RecipientFixture, ABoxComponentHandsTheDragToItsBoxAndItsRingEndsWithTheDrop)
{
    t_jbox *b = jpatcher_getboxfromid(p, gensym("obj-1"));
    BoxComponent *bc = view.component().boxComponentFromBox(b);
    ASSERT_NE(bc, nullptr);
    EXPECT_FALSE(bc->isInterestedInDragSource(details(text()))) << "the test box offers nothing for audio files";
    // The row is changed after it was added to the drag, and the same drag is now accepted, so
    // role and name are read from the source at each query.
    row->dragrole = gensym("attribute");
    row->name = gensym("varname");
    ASSERT_TRUE(bc->isInterestedInDragSource(details(text())));
    bc->itemDragEnter(details(text()));
    // The box's own hover field is checked, as it stands for the ring; it must be back at 0 after
    // the drop, with no exit sent by the test.
    EXPECT_EQ(b->b_draghover, 1);
    bc->itemDragMove(details(text()));
    EXPECT_EQ(s_clues.back(), (std::pair<std::string, std::string>{"Drag attribute to zuntestbox",
                                                                   "Connect a message box to this object"}));
    long before = boxes();
    bc->itemDropped(details(text(), 5, 5));
    EXPECT_EQ(b->b_draghover, 0);
    EXPECT_EQ(boxes(), before + 1);
}

// ---- Files dragged from other programs onto the editing component.

namespace {

// What the view's owner receives: message, point, and the files.
struct OwnerCall {
    std::string message;
    double x, y;
    std::vector<std::string> files;
};
std::vector<OwnerCall> s_owner_calls;

// A method is called without being told its message, so the name is a template argument and each
// of the four messages gets its own copy of this function.
template <const char *Name>
t_ptr_int owner_record(t_object *, t_object *, double x, double y, long count, t_atom *av)
{
    OwnerCall call{Name, x, y, {}};
    // The names are copied out as strings, so the record does not depend on the caller's atoms.
    // With a count of 0, `av` is never read.
    for (long i = 0; i < count; i++)
        call.files.push_back(atom_getsym(av + i)->s_name);
    s_owner_calls.push_back(call);
    return 1;
}

// A template argument of pointer type needs an object with static storage, so these are named
// arrays and not string literals.
constexpr char k_enter[] = "dragenter", k_move[] = "dragmove", k_exit[] = "dragexit", k_drop[] = "dropfiles";

// An owner of the view that answers its file-drag messages.
t_class *owner_class()
{
    // The static local registers the class once, however many tests ask for it.
    static t_class *c = [] {
        t_class *k = class_new("zuntestdropowner", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        // With ATOMTYPE_CANT the arguments arrive as plain C values, unchecked, so the signature
        // of owner_record must match what the view passes.
        class_addmethod(k, (method)owner_record<k_enter>, k_enter, ATOMTYPE_CANT, 0);
        class_addmethod(k, (method)owner_record<k_move>, k_move, ATOMTYPE_CANT, 0);
        class_addmethod(k, (method)owner_record<k_exit>, k_exit, ATOMTYPE_CANT, 0);
        class_addmethod(k, (method)owner_record<k_drop>, k_drop, ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

} // namespace

TEST_F(RecipientFixture, FileDragsAreMessagesToTheViewAndADropEndsWithAnExit)
{
    t_object *owner = (t_object *)object_alloc(owner_class());
    // The view's former owner is kept and put back before the test's own is freed, so the view is
    // not left with a dangling pointer when the fixture tears it down.
    t_object *before = view.object()->owner;
    view.object()->owner = owner;
    s_owner_calls.clear();
    PatcherComponent &c = view.component();
    // One name holds a space and the other a semicolon followed by words that look like a message.
    // Each must arrive as a single symbol, neither split nor run.
    juce::StringArray files{"/tmp/a b.aif", "/tmp/x;zun quit.txt"};
    EXPECT_TRUE(c.isInterestedInFileDrag(files)) << "an owner that takes drops is interested";
    c.fileDragEnter(files, 10, 20);
    c.fileDragMove(juce::StringArray(), 11, 21);
    c.filesDropped(files, 12, 22);
    // Three calls give four messages, because the drop sends dropfiles and then a dragexit of its
    // own.
    ASSERT_EQ(s_owner_calls.size(), 4u);
    EXPECT_EQ(s_owner_calls[0].message, "dragenter");
    EXPECT_EQ(s_owner_calls[0].x, 10);
    EXPECT_EQ(s_owner_calls[0].y, 20);
    EXPECT_EQ(s_owner_calls[0].files, (std::vector<std::string>{"/tmp/a b.aif", "/tmp/x;zun quit.txt"}));
    EXPECT_EQ(s_owner_calls[1].message, "dragmove");
    EXPECT_TRUE(s_owner_calls[1].files.empty()) << "an empty list sends no atoms";
    EXPECT_EQ(s_owner_calls[2].message, "dropfiles");
    EXPECT_EQ(s_owner_calls[2].x, 12);
    EXPECT_EQ(s_owner_calls[3].message, "dragexit");
    EXPECT_EQ(s_owner_calls[3].files, s_owner_calls[2].files) << "the exit carries the same files";
    view.object()->owner = before;
    object_free(owner);
}
