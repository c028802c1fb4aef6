// The scheduler's, file layer's and containers' public records as C++
// compiles them, for subsystem_headers.c to compare with its own view.
#include <cstring>

#include "subsystem_records.h"

#include "core/files.h"
#include "core/scheduling.h"

size_t c_api_cxx_sizeof_subsystem(const char *record)
{
#define C_API_SIZE(type)                 \
    if (std::strcmp(record, #type) == 0) \
        return sizeof(type);
    C_API_SUBSYSTEM_RECORDS(C_API_SIZE)
#undef C_API_SIZE
    return 0;
}
