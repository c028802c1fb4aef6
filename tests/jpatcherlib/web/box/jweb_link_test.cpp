// Link texts into messages: elements cut at unescaped slashes and decoded,
// each typed as a long, a float or a symbol; "zunmessage:" links leave the
// box, "zun:" links reach the zun object.
#include "web_fixture.h"

#include "console_capture.h"

namespace {

TEST(JwebLink, TextsAreCutDecodedAndTyped)
{
    struct Case {
        const char *text;
        Atoms elements;
    } cases[] = {
        {"openfilefront/metro.zunhelp/x", {"S:openfilefront", "S:metro.zunhelp", "S:x"}},
        {"set/1/2.5/abc", {"S:set", "L:1", "F:2.5", "S:abc"}},
        {"a/", {"S:a"}},
        {"a//b", {"S:a", "S:", "S:b"}},
        {"/a", {"S:/a"}},
        {"a\\/b", {"S:a\\/b"}},
        {"a%2Fb", {"S:a/b"}},
        {"caf%C3%A9", {"S:caf\xc3\xa9"}},
        {"-5/-/5-", {"L:-5", "S:-", "S:5-"}},
        {"5./-./.5", {"F:5", "F:0", "F:0.5"}},
        {"1.2.3/1e5/./7", {"S:1.2.3", "S:1e5", "S:.", "L:7"}},
        {"", {"S:"}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> elements;
        ASSERT_TRUE(jweb_link_elements(c.text, &elements)) << c.text;
        std::vector<t_atom> atoms(elements.size());
        for (size_t i = 0; i < elements.size(); i++)
            jweb_link_atom(&atoms[i], elements[i].c_str());
        EXPECT_EQ(describe_all((long)atoms.size(), atoms.data()), c.elements) << c.text;
    }
    std::vector<std::string> elements;
    EXPECT_FALSE(jweb_link_elements("ok/%FF/x", &elements));   // not UTF-8: the whole link goes
    EXPECT_TRUE(elements.empty());
}

TEST(JwebLink, LinksBecomeMessagesToTheZunObjectOrOutOfTheBox)
{
    WebTest t(patcher_json({jweb_json("w", 10, 10, 200, 100)}));
    jweb_zunmessage(t.box("w"), 0, "openfilefront/metro.zunhelp/x");
    jweb_zunmessage(t.box("w"), 1, "set/1/2.5/abc");
    EXPECT_EQ(t.zun.log, (Atoms{"openfilefront S:metro.zunhelp S:x"}));
    EXPECT_EQ(t.out.log, (Atoms{"zunmessage S:set L:1 F:2.5 S:abc"}));
    // A bare "zun:" names nothing; a text that does not decode is dropped.
    t.zun.log.clear();
    t.out.log.clear();
    ConsoleCapture console;
    jweb_zunmessage(t.box("w"), 0, "");
    jweb_zunmessage(t.box("w"), 0, "openfile/%C3");
    jweb_zunmessage(t.box("w"), 1, "set/%FF");
    EXPECT_TRUE(t.zun.log.empty());
    EXPECT_TRUE(t.out.log.empty());
    EXPECT_EQ(console.count(), 2u);   // one line for each link dropped, none for the bare one
    EXPECT_TRUE(console.mentions(ConsoleCapture::k_any_kind, "not UTF-8"));
}

} // namespace
