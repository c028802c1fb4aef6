// Not offered to plug-ins, and may change: the remote-object layer's
// answers to the file layer's remote seam.
#pragma once

#include "core/files/paths/remote_seam.h"

// The table the library's start-up installs. Static; any thread.
const t_remote_seam *zunremote_remote_answers(void);
