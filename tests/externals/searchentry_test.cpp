// The search field of the externals folder, loaded from the build's
// externals folder through the plug-in binding: its empty text in its text
// field, and the typed text told to its clients on Return (again only when
// it may repeat), or at every change when it outputs on keypress.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/search/pathlist.h"
#include "core/kernel/containers/attr_args.h"
#include "core/kernel/objects/notify.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "patcher_fixtures.h"
#include "system/machoglue.h"

namespace {

// The t_object header stays first, because the object calls take a Listener pointer as a plain
// object. The vector that heard points to belongs to the fixture, so freeing a listener leaves the
// collected texts alone.
struct Listener {
    t_object ob;
    std::vector<std::string> *heard;
};

// Symbols are interned, so comparing pointers is enough to pick out one message. Null data is
// recorded as "(null)", which fails a comparison readably instead of crashing.
void listener_notify(Listener *x, t_symbol *, t_symbol *msg, void *, void *data)
{
    if (msg == gensym("searchtext"))
        x->heard->push_back(data ? ((t_symbol *)data)->s_name : "(null)");
}

class SearchEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        machoglue_setfolders(ZUN_FRAMEWORKS_DIR, "/nonexistent");
        machoglue_init();
        char leaf[MAX_FILENAME_CHARS];
        ASSERT_EQ(path_frompathname(ZUN_EXTERNALS_DIR, &externals, leaf), 0);
        path_addsearchpath(externals, 0);
        // SetUp runs before each test, but the static initializer registers the class only once
        // per process.
        static t_class *c = [] {
            t_class *made = class_new("zunsearchlistener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
            class_addmethod(made, (method)listener_notify, "notify", ATOMTYPE_CANT, 0);
            class_register(gensym("nobox"), made);
            return made;
        }();
        listener = (Listener *)object_alloc(c);
        listener->heard = &heard;
    }
    void TearDown() override
    {
        object_free(listener);
        path_removepath(externals);
    }
    // A field with the attributes, its listener attached.
    t_object *field(Patcher &p, const std::string &extra)
    {
        auto *b = (t_object *)jpatcher_getboxfromid(p, gensym("s"));
        // EXPECT rather than ASSERT, since ASSERT returns without a value and this method has to
        // return one. A missing box is handed back as null, unattached.
        EXPECT_NE(b, nullptr) << extra;
        if (b)
            object_attach_byptr_register(listener, b, gensym("box"));
        return b;
    }
    // The extra text is spliced in right after the "emptytext" value, so it must be empty or begin
    // with a comma, as in `, "repetitious": 0`.
    static std::string json(const std::string &extra)
    {
        return R"({"boxes": [{"box": {"zunclass": "searchentry", "id": "s", "patching_rect": [1, 1, 300, 22],)"
               R"( "emptytext": "Search Documentation")" + extra + "}}]}";
    }
    void type(t_object *b, const char *text) { object_method(b, gensym("settext"), text); }
    void press(t_object *b, long key)
    {
        // A negative key code goes with character 13, a carriage return, and other keys are their
        // own character: -4 gives 13, 'x' gives 'x'.
        long modifiers = 0, character = key < 0 ? 13 : key;
        object_method(b, gensym("keyfilter"), nullptr, &key, &modifiers, &character);
    }

    short externals = 0;
    Listener *listener = nullptr;
    std::vector<std::string> heard;
};

TEST_F(SearchEntry, ReturnTellsTheTypedTextAndShowsTheEmptyTextMeanwhile)
{
    Patcher p(json(R"(, "repetitious": 0)"));
    t_object *b = field(p, "");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(object_classname(b), gensym("searchentry"));
    EXPECT_EQ(object_attr_getsym(jbox_get_textfield((t_jbox *)b), gensym("emptytext")),
              gensym("Search Documentation"));
    type(b, "metro");
    EXPECT_TRUE(heard.empty());
    press(b, 'x');
    // The first Return tells "metro"; the second adds nothing, as the text is unchanged and
    // "repetitious" is 0.
    press(b, -4);   // Return
    press(b, -4);
    type(b, "print");
    press(b, -4);
    EXPECT_EQ(heard, (std::vector<std::string>{"metro", "print"}));
    object_detach_byptr(listener, b);
}

TEST_F(SearchEntry, ARepetitiousFieldTellsTheSameTextAgainAndKeypressesTellEachChange)
{
    Patcher p(json(R"(, "repetitious": 1)"));
    t_object *b = field(p, "");
    type(b, "jweb");
    press(b, -4);
    press(b, -4);
    EXPECT_EQ(heard, (std::vector<std::string>{"jweb", "jweb"}));
    // Detached while the first field still exists, and the list is emptied so that the second half
    // counts only its own texts.
    object_detach_byptr(listener, b);
    heard.clear();
    Patcher q(json(R"(, "output_on_keypress": 1, "repetitious": 1)"));
    t_object *c = field(q, "");
    type(c, "j");
    type(c, "jw");
    // No key is pressed here: each settext alone is told.
    EXPECT_EQ(heard, (std::vector<std::string>{"j", "jw"}));
    object_detach_byptr(listener, c);
}

} // namespace
