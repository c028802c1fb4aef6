// The two table test boxes (C++ only, for the program's start-up; not in
// the plug-in table), which show what a client of the table model can do
// inside a patcher: "jdatatest", a fixed five-column table with custom
// painting, numeric sorting, a check box column, a per-row editor, per-cell
// colours and scrolling; and "fcb", a grid of numbers edited, selected cell
// by cell, grown and read and written by messages. Both are box classes of
// the "box" name space, each the client of its own table model. Main thread.
#pragma once

// Registers "jdatatest" in "box"; a second call does nothing.
void jdatatest_initclass(void);
// Registers "fcb" in "box"; a second call does nothing.
void fcb_initclass(void);
