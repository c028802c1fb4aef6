// The clue window's table of built-in clues as the program's start-up and
// its fuzz target fill it. For the runtime's own libraries, not offered to
// plug-ins; may change. C++ only.
#pragma once

#include "core/kernel/base/types.h"
#include "core/kernel/containers/dictionary.h"

// The clue table: replaced by what the clues document holds ("clues": one
// dictionary per class with its "elements"); entries that are not
// dictionaries, and elements without an "id", are skipped; a class listed
// twice keeps its last entry. Null empties the table.
void jclue_readclues(t_dictionary *clues);
// Reads the clues file of that name in the folder into the table (empty
// when the file is missing or does not parse); the reader's error, or 0.
t_err jclue_readcluesfile(const char *name, short path);
// The number of classes in the table.
long jclue_cluecount(void);
