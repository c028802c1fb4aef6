// Assistance texts: the standard "inletinfo" answer and the inlet and outlet
// hover texts that objects format from the application's string lists. The
// remaining old entry points are kept so that plug-ins calling them still load.
#include "core/kernel/messages/assist.h"

#include <cstdarg>
#include <cstdio>

#include "core/kernel/base/numberlocale_internal.h"
#include "core/kernel/seams/shell_seam.h"


void stdinletinfo(void *, void *, long index, char *flag)
{
    if (index != 0 && flag)
        *flag = 1;
}

long assist_string(long listid, long kind, long index, long firstinlet, long firstoutlet, char *buffer, ...)
{
    if (!buffer)
        return -1;
    // Items of a string list are at most 255 bytes long.
    char format[512] = {0};
    long item = index + (kind == ASSIST_INLET ? firstinlet : firstoutlet);
    // A missing list or item leaves the text empty.
    if (auto getstring = shell_seam().getstring)
        getstring(listid, item, format);
    format[sizeof format - 1] = 0;
    NumberLocale numbers;
    va_list args;
    va_start(args, buffer);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    long result = vsprintf(buffer, format, args);
#pragma GCC diagnostic pop
    va_end(args);
    return result;
}

void stdassist(void *, ...) {}

void assist_text(void *, ...) {}

void assist_sprintf(void *, ...) {}

void helpstring(void *, ...) {}
