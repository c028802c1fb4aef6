// Not offered to plug-ins, and may change: the server's class set-up.
#pragma once

// Registers "zunserver" in "nobox" once. Main thread, at start-up.
void zunserver_initclass(void);
