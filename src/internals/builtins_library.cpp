// The built-in objects' start-up steps and their init and free pair. The
// program's start-up names these steps in its own table.
#include "internals/builtins_library_runtime.h"

#include "core/kernel/seams/builtins_seam.h"
#include "internals/builtin_runtime.h"
#include "internals/ezquery/ezquery_internal.h"
#include "internals/keyboard/keyboard.h"
#include "internals/operators/operators.h"
#include "internals/qnew.h"

namespace {

// The built-in classes, then the libraries below reach the built-in objects.
void obj2_init_step(void)
{
    obj2_init();
    builtins_seam_install(builtin_builtins_answers());
}

const t_zun_step k_startup[] = {
    {"qnew_init", qnew_init},           // the creation object "#N"
    {"obj2_init", obj2_init_step},
    {"key_initclass", key_initclass},         // "key"
    {"keyup_initclass", keyup_initclass},     // "keyup"
    {"internals_initclass", nullptr},   // the menu-bar classes
    {"ezquery_initclass", ezquery_initclass},   // the class-name catalogue "ezquery"
};

} // namespace

ZUN_LIBRARY_DEFINE(builtins, k_startup, {})
