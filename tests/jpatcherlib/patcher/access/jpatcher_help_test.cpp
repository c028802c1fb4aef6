// The clipboard's data-type sum and the class-name query, whose name must
// reach the file browser as one piece of text whatever characters it holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bound_symbol.h"

#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "jpatcherlib/patcher/data/clipboard.h"
#include "jpatcherlib/patcher/access/jpatcher_help.h"

namespace {

// Takes the place of the object bound to the symbol "zun" and notes the messages sent to it, so a
// test can compare what arrived piece by piece.
struct FakeZun {
    t_object ob;
    // Borrowed from heard_by_zun(), which must set it before a message can arrive, because the
    // handler uses it unchecked.
    std::vector<std::string> *heard;
};

// Notes the message name first, then one entry for each argument. Text split at a space or comma
// would therefore show up as extra entries, and an argument that is not a symbol as "?".
void fakezun_newfilebrowser(FakeZun *x, t_symbol *s, long argc, t_atom *argv)
{
    x->heard->push_back(s->s_name);
    for (long i = 0; i < argc; i++)
        x->heard->push_back(atom_gettype(argv + i) == ATOMTYPE_SYMBOL ? atom_getsym(argv + i)->s_name : "?");
}

t_class *fakezun_class()
{
    static t_class *c = [] {
        t_class *made = class_new("zunfakezun", nullptr, nullptr, sizeof(FakeZun), nullptr, 0);
        class_addmethod(made, (method)fakezun_newfilebrowser, "newfilebrowser", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    return c;
}

// What the zun object hears during one call.
std::vector<std::string> heard_by_zun(void (*call)(const char *), const char *name)
{
    std::vector<std::string> heard;
    auto *zun = (FakeZun *)object_alloc(fakezun_class());
    zun->heard = &heard;
    {
        // The inner scope destroys bound before zun is freed, so the symbol is in use only during
        // the call.
        BoundSymbol bound("zun", (t_object *)zun);
        call(name);
    }
    object_free(zun);
    return heard;
}

// jclipboard_datatypes() takes no clipboard, yet sees what is stored through cb, so the contents
// are shared between tests. Clearing on destruction keeps them from reaching the next one.
struct Clipboard {
    t_clipboard *cb = (t_clipboard *)object_new(gensym("nobox"), gensym("clipboard"));
    ~Clipboard()
    {
        clipboard_clear(cb);
        object_free(cb);
    }
};

} // namespace

TEST(Help, QueryKeepsTheClassNameWholeWhateverItHolds)
{
    for (const char *name : {"metro", "a \"quoted\" name", "@attr", "semi;colon", "two words", "comma,"}) {
        std::vector<std::string> heard = heard_by_zun(classname_openquery, name);
        std::vector<std::string> expected{"newfilebrowser", "@default_query",
                                          std::string("ezquery text contains ") + name};
        EXPECT_EQ(heard, expected) << name;
    }
}

TEST(Help, QueryTextIsBoundedAndNeedsTheZunObject)
{
    // The limit of 1,024 leaves 1,023 characters before the zero. The attribute name, space and
    // two quotes take 17, so 1,006 remain for the text: 22 for "ezquery text contains " and 984 of
    // the 3,000 x's.
    std::string longname(3000, 'x');
    std::vector<std::string> heard = heard_by_zun(classname_openquery, longname.c_str());
    ASSERT_EQ(heard.size(), 3u);
    // @default_query "TEXT" and its ending zero fill 1,024 characters at most.
    EXPECT_EQ(heard[2].size(), 1024u - 1 - std::string("@default_query \"\"").size());
    BoundSymbol none("zun", nullptr);
    classname_openquery("metro");   // nothing to send to: no crash
    // heard_by_zun() binds its own object, so an empty list means that these two calls sent zun
    // nothing.
    EXPECT_TRUE(heard_by_zun(classname_openhelp, "metro").empty());
    EXPECT_TRUE(heard_by_zun(classname_openrefpage, "jpatcher").empty());
}

TEST(Help, ClipboardDataTypesSumWhatIsThere)
{
    Clipboard c;
    ASSERT_NE(c.cb, nullptr);
    clipboard_clear(c.cb);
    EXPECT_EQ(jclipboard_datatypes(), 0);
    const std::string text = "hello";
    ASSERT_EQ(clipboard_setdata(c.cb, (long)text.size(), CLIPBOARD_TYPE_TEXT, text.c_str()), ERR_NONE);
    EXPECT_EQ(jclipboard_datatypes(), 1);
    const std::string json = R"({"patcher": {"boxes": [], "lines": []}})";
    // Adding JSON keeps the text already there; each type is its own bit, so the sum is also their
    // bitwise or.
    ASSERT_EQ(clipboard_setdata(c.cb, (long)json.size(), CLIPBOARD_TYPE_JSON, json.c_str()), ERR_NONE);
    EXPECT_EQ(jclipboard_datatypes(), CLIPBOARD_TYPE_JSON | CLIPBOARD_TYPE_TEXT);
}
