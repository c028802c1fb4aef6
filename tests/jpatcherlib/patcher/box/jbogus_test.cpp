// Placeholders: a box of a missing user-interface class keeps every saved
// attribute and writes it back (read from the written text with jq), names
// its missing class for help; an object box of a missing class opens the
// help of its text's first word, "jbogus" without a text.
#include "jpatcherlib/patcher/box/jbogus.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/mess.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "command_output.h"
#include "creation_standin.h"
#include "patcher_fixtures.h"
#include "relay_class.h"

namespace {

// What jq prints for the filter over the file.
std::string jq(const std::string &filter, const std::string &file)
{
    return command_output("jq -c '" + filter + "' '" + file + "' 2>&1");
}

} // namespace

TEST(Placeholders, AMissingInterfaceClassKeepsAndSavesItsAttributes)
{
    Patcher p(patcher_json({R"({"box": {"zunclass": "nosuchui", "id": "u", "patching_rect": [10.0, 20.0, 80.0, 40.0],
                                "knobcolor": [0.1, 0.2, 0.3, 1.0], "mode": 3, "label": "volume"}})"}));
    t_jbox *b = jpatcher_getboxfromid(p, gensym("u"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(object_classname(b), gensym("juibogus"));
    char help[256] = "";
    object_method(b, gensym("helpname"), help);
    EXPECT_STREQ(help, "nosuchui");

    t_handle text = nullptr;
    long length = 0;
    ASSERT_EQ(jpatcher_tojsontext(p, &text, &length), 0);
    std::string file = std::string(getenv("HOME")) + "/nosuchui.json";
    std::ofstream(file) << std::string(*text, (size_t)length);
    sysmem_freehandle(text);
    EXPECT_EQ(jq(".patcher.boxes[0].box | [.zunclass, .knobcolor, .mode, .label, .patching_rect]", file),
              "[\"nosuchui\",[0.1,0.2,0.3,1],3,\"volume\",[10,20,80,40]]\n");
}

TEST(Placeholders, AMissingObjectClassOpensTheHelpOfItsFirstWord)
{
    creation_standin();
    Patcher p(patcher_json({newobj_json("o", "zunnosuchclass 1 2")}));
    t_object *o = jbox_getobject(jpatcher_getboxfromid(p, gensym("o")));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(object_classname(o), gensym("jbogus"));
    char help[256] = "";
    object_method(o, gensym("helpname"), help);
    EXPECT_STREQ(help, "zunnosuchclass");

    t_object *loose = (t_object *)object_new(gensym("box"), gensym("jbogus"));
    ASSERT_NE(loose, nullptr);
    object_method(loose, gensym("helpname"), help);
    EXPECT_STREQ(help, "jbogus");
    object_free(loose);
}
