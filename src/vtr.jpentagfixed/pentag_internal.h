// Not offered to plug-ins and may change: what the compositor's files
// share, the refusal of a broken precondition.
#pragma once

// True when the condition holds; otherwise false after the condition's text
// ("vtr.jpentag30: CONDITION") on standard output. A broken precondition is
// refused this way and never ends the process.
bool pentag_require(bool holds, const char *condition);

