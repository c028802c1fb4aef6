// What the zun object's files share about its settings messages. Not offered
// to plug-ins; it may change. C++ only.
#pragma once

#include <atomic>

#include "core/kernel/seams/shell_seam.h"
#include "core/kernel/base/types.h"

// An atomic view of a plain global that the timer thread may write (the
// plain storage stays what plug-ins see).
template <typename T> std::atomic_ref<T> shared(T &v)
{
    return std::atomic_ref<T>(v);
}

// The shell's table for the shell seam: its state, settings and alerts as
// the libraries below it read them. Static; any thread.
const t_shell_seam *zun_shell_answers(void);
// Binds the settings, scheduler, forwarding and option messages to the class.
void zun_settings_addmethods(t_class *c);
// Binds "startzunserver" and "stopzunserver" to the class.
void zun_server_addmethods(t_class *c);
// Records the overdrive state the user asked for ("checkpreempt" reports it).
void zun_overdrive_requested(long on);
// A getter's answer: sends msg with the atoms to the thing bound to the
// receiver's name; nothing when nothing (alive) is bound there.
void zun_send_value(t_symbol *receiver, t_symbol *msg, long ac, t_atom *av);
void zun_send_long(t_symbol *receiver, long value);
void zun_send_float(t_symbol *receiver, double value);
