// The one web view helper of the process: started on demand with a socket
// pair, read on the main thread through the toolkit's loop, and told to
// end at quit. Controllers register with it by number. Not offered to
// plug-ins; may change. C++ only.
#pragma once

#include <cstdint>
#include <string>

struct ZunWeb;
struct WebwireMessage;

// Registers the controller, starting the helper when none runs; its view
// number, or 0 when no helper could be started.
uint32_t webhelper_register(ZunWeb *c);
// Forgets the controller (its messages are dropped from now on).
void webhelper_unregister(uint32_t id);
// Sends one line to the helper; false when none runs.
bool webhelper_send(const std::string &line);
// The controller's handling of a message for it (zunweb.cpp).
void zunweb_receive(ZunWeb *c, const WebwireMessage &m);
// The helper ended under the controller (zunweb.cpp).
void zunweb_gone(ZunWeb *c);
// Ends the helper, if one runs: its socket is closed and it is waited for
// (killed after a moment). At quit.
void webhelper_quit(void);
// The helper's process id, or 0 (for tests and the console's report).
long webhelper_pid(void);
// Malformed lines read from the helper since the process started.
unsigned long webhelper_malformed(void);
