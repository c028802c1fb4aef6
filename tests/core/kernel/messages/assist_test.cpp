// Assistance texts: the standard "inletinfo" answer and hover texts
// formatted from string lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/kernel/messages/assist.h"
#include "core/kernel/seams/shell_seam.h"
#include "seam_scope.h"

namespace {

// Stands in for the application's string lists, which live above the
// kernel: one list, 3001, of three items.
long fake_getstring(long listid, long item, char *text)
{
    static const char *const items[] = {"Left Inlet %ld", "Right Inlet", "Outlet of %s"};
    if (text)
        text[0] = 0;
    if (listid != 3001 || item > 3 || !text)
        return -1;
    strcpy(text, items[item < 1 ? 0 : item - 1]);
    return 0;
}

t_shell_seam with_lists()
{
    t_shell_seam shell = shell_seam();
    shell.getstring = fake_getstring;
    return shell;
}

} // namespace

TEST(Assist, StdinletinfoMarksAllButLeftmostCold)
{
    struct Case {
        long index;
        char before;
        char after;
    } cases[] = {{0, 0, 0}, {0, 7, 7}, {1, 0, 1}, {5, 0, 1}, {-1, 0, 1}};
    for (const Case &c : cases) {
        char flag = c.before;
        stdinletinfo(nullptr, nullptr, c.index, &flag);
        EXPECT_EQ(flag, c.after) << c.index;
    }
}

TEST(Assist, AssistStringPicksItemByKindAndFormats)
{
    SeamScope<t_shell_seam> lists(shell_seam_install, with_lists());
    struct Case {
        long list, kind, index;
        const char *expected;
    };
    // First inlet item 1, first outlet item 3.
    const Case cases[] = {
        {3001, ASSIST_INLET, 0, "Left Inlet 12"},
        {3001, ASSIST_INLET, 1, "Right Inlet"},
        {3001, ASSIST_OUTLET, 0, "Outlet of pitch"},
        {3001, ASSIST_OUTLET, 1, ""},   // past the list's end
        {3002, ASSIST_INLET, 0, ""},    // no such list
    };
    for (const Case &c : cases) {
        char buffer[512] = "stale";
        long n = c.kind == ASSIST_INLET ? assist_string(c.list, c.kind, c.index, 1, 3, buffer, (long)12)
                                        : assist_string(c.list, c.kind, c.index, 1, 3, buffer, "pitch");
        EXPECT_EQ(std::string(buffer), c.expected) << c.kind << " " << c.index;
        EXPECT_EQ(n, (long)strlen(c.expected));
    }
}
