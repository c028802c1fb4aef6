// The kernel's public records as C++ compiles them, for the C checks to
// compare with their own view of the same headers.
#include <cstring>

#include "builtins_records.h"
#include "c_api.h"
#include "graphics_records.h"
#include "patcher_records.h"
#include "subsystem_records.h"

#include "core/kernel/base/charset.h"
#include "core/kernel/base/legacycolor.h"
#include "core/kernel/base/types.h"
#include "core/kernel/base/utils.h"
#include "core/files/files.h"
#include "jpatcherlib/graphics/bitwrap/bitwrap.h"
#include "core/kernel/messages/atombuf.h"
#include "core/kernel/messages/binbuf.h"
#include "core/kernel/messages/connection.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/messages/msg_debug.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/objects/common_symbols.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/register.h"
#include "core/sched/scheduling.h"
#include "jpatcherlib/graphics/jgraphics_types.h"
#include "jpatcherlib/patcher/patcher.h"
#include "jpatcherlib/patcher/dataview/jdataview.h"
#include "internals/builtin_table.h"
#include "internals/expr/expr.h"
#include "internals/hubs/hubs.h"
#include "internals/utility/picture.h"
#include "parameter/parameter.h"
#include "ruvola/ruvola.h"

// Looks a record up by its spelled name and gives the size this C++ compilation has for it. The C
// checks pass names from these same lists and compare the answer with their own sizeof, so a
// record added to a list is tested on both sides, provided its header is included here too. No
// complete type has size 0, so a name that matches nothing makes the caller's comparison fail.
size_t c_api_cxx_sizeof(const char *record)
{
// One list entry becomes one test: X(t_rect) compares record with "t_rect" and returns
// sizeof(t_rect) on a match.
#define C_API_SIZE(type)              \
    if (std::strcmp(record, #type) == 0) \
        return sizeof(type);
    C_API_KERNEL_RECORDS(C_API_SIZE)
    C_API_SUBSYSTEM_RECORDS(C_API_SIZE)
    C_API_GRAPHICS_RECORDS(C_API_SIZE)
    C_API_PATCHER_RECORDS(C_API_SIZE)
    C_API_BUILTINS_RECORDS(C_API_SIZE)
#undef C_API_SIZE
    return 0;
}
