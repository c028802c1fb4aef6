// The kernel's public records as C++ compiles them, for the C checks to
// compare with their own view of the same headers.
#include <cstring>

#include "builtins_records.h"
#include "c_api.h"
#include "graphics_records.h"
#include "patcher_records.h"
#include "subsystem_records.h"

#include "core/base/charset.h"
#include "core/base/types.h"
#include "core/base/utils.h"
#include "core/files.h"
#include "core/messages/atombuf.h"
#include "core/messages/binbuf.h"
#include "core/messages/connection.h"
#include "core/messages/inlet.h"
#include "core/messages/msg_debug.h"
#include "core/messages/outlet.h"
#include "core/objects/common_symbols.h"
#include "core/objects/notify.h"
#include "core/objects/obex.h"
#include "core/objects/register.h"
#include "core/scheduling.h"
#include "jpatcherlib/graphics/jgraphics_types.h"
#include "jpatcherlib/patcher.h"
#include "internals/builtin_table.h"
#include "internals/expr/expr.h"
#include "internals/hubs/hubs.h"
#include "internals/utility/picture.h"

size_t c_api_cxx_sizeof(const char *record)
{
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
