// The zun object's font messages: "fontinfo" adds a legacy font number found
// both ways, the two "fontinfomake" messages are accepted and do nothing, and
// the table has the built-in pairs once start-up has run.
#include <gtest/gtest.h>

#include "core/kernel/base/fontinfo.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/zun/zun.h"
#include "console_capture.h"

TEST(ZunFontInfo, FontinfoAddsANumberFoundBothWays)
{
    ASSERT_NE(zun_object(), nullptr);
    EXPECT_EQ(fontinfo_getname(12077), gensym("Arial Black"));   // start-up filled the table

    t_atom args[2];
    atom_setlong(&args[0], 401);
    atom_setsym(&args[1], gensym("Zun Test Face"));
    ConsoleCapture console;
    typedmess(zun_object(), gensym("fontinfo"), 2, args);
    typedmess(zun_object(), gensym("fontinfomake"), 0, nullptr);
    typedmess(zun_object(), gensym("fontinfomakecode"), 0, nullptr);
    EXPECT_TRUE(console.texts().empty());
    EXPECT_EQ(fontinfo_getname(401), gensym("Zun Test Face"));
    EXPECT_EQ(fontinfo_getnumber(gensym("zun test face")), 401);
}
