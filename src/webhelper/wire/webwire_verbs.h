// The messages of the helper's socket, one table for each direction, so
// that the program and the helper read each other alike. C++ only.
//
// To the helper:
//   trust PATH           file pages under the folder may read the files beside them
//   new ID WINDOW        a view, embedded in the X window WINDOW (decimal)
//   free ID              the view goes
//   load ID ADDRESS      loads the (completed) address
//   reload ID            reloads a loaded page that is not loading anew
//   scroll ID FLAG       the main frame scrolls (1) or not (0)
//   find ID TEXT BACK NEW   the next (BACK 1: previous) match; NEW 1 starts a new search
//   copy ID              copies the selection to the clipboard
// To the program:
//   ready                the helper reads its socket
//   title ID TEXT        the page's title (or its address, or "Untitled")
//   history ID ADDRESS   the page identified itself at the address
//   error ID TEXT        a load failed, with the engine's description
//   link ID FLAG TEXT    a message link was followed (0 "zun:", 1 "zunmessage:")
//   resource ID REQUESTED FINISHED FAILED   the page's resource counts
#pragma once

#include <span>

#include "webhelper/wire/webwire.h"

// The verbs the helper reads.
std::span<const WebwireVerb> webwire_to_helper(void);
// The verbs the program reads.
std::span<const WebwireVerb> webwire_to_program(void);
