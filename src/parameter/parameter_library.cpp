// The parameter layer's set-up and shutdown, and its init and free pair. The
// program runs "parameter_init" within the shell's object set-up, before any
// patcher class registers a colour that follows the host, and
// "parameter_free" within the object system's shutdown.
#include "parameter/parameter_library_runtime.h"

#include "jpatcherlib/patcher/parameter_seam.h"
#include "parameter/param_object_internal.h"
#include "parameter/param_syms_internal.h"

namespace {

void register_default_color(t_class *c, t_symbol *attr, t_symbol *hostcolor)
{
    class_parameter_register_default_color(c, attr, hostcolor);
}

const t_parameter_seam &parameter_answers()
{
    static const t_parameter_seam table = {nullptr, nullptr, nullptr, nullptr, register_default_color};
    return table;
}

const t_zun_step k_startup[] = {
    {"parameter_init", parameter_init},
};

const t_zun_step k_shutdown[] = {
    {"parameter_free", parameter_free},
};

} // namespace

void parameter_init(void)
{
    parameter_critical_new();
    param_syms_init();
    param_object_initclass();
    param_global_init();
    param_hub_initclass();
    param_tester_init();
    parameter_seam_install(&parameter_answers());
}

void parameter_free(void)
{
    param_global_free();
    parameter_critical_free();
}

ZUN_LIBRARY_DEFINE(parameter, k_startup, k_shutdown)
