// The main-thread tick for the tests of the libraries below the shell: the
// shell counts the ticks and the patchers read the count through the shell
// seam to run a patcher's load-bang pass at most once a tick. While one of
// these lives, the count is the test's own and no tick passes, as none does
// in a test program's run; without it every pass would run.
#pragma once

#include "core/kernel/seams/shell_seam.h"
#include "seam_scope.h"

class TickStandIn {
public:
    TickStandIn() : m_scope(shell_seam_install, with_tick()) {}

private:
    static long no_tick_passes(void) { return 1; }
    static t_shell_seam with_tick()
    {
        t_shell_seam shell = shell_seam();
        shell.serialno = no_tick_passes;
        return shell;
    }
    SeamScope<t_shell_seam> m_scope;
};
