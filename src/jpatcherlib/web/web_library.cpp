// The web library's start-up and shutdown steps and its init and free
// pair. The program's start-up runs the class set-up within the patcher
// library's; the helper is ended at quit.
#include "jpatcherlib/web/web_library_runtime.h"

#include "jpatcherlib/web/box/jweb_internal.h"
#include "jpatcherlib/web/docs/docwindow_internal.h"
#include "jpatcherlib/web/native/webhelper_internal.h"

namespace {

const t_zun_step k_startup[] = {
    {"jweb_initclass", jweb_initclass},            // the web view box and its history entry
    {"docwindow_initclass", docwindow_initclass},  // the documentation window, its styles and related pages
};

const t_zun_step k_shutdown[] = {
    {"webhelper_quit", webhelper_quit},   // the web view helper, when one runs
};

} // namespace

ZUN_LIBRARY_DEFINE(web, k_startup, k_shutdown)
