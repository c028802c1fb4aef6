// Not offered to plug-ins, and may change: the client's class set-up.
#pragma once

// Registers "remoteobject" in "nobox" once. Main thread, at start-up.
void remoteobject_initclass(void);
