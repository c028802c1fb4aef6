// Kernel-internal: number text in the "C" locale whatever the process's
// locale is; not offered to plug-ins, and free to change. A plug-in or the
// toolkit may set a locale whose decimal mark is a comma, but the system's
// number texts (atom texts, console lines, message arguments) always use a
// point and read back the same everywhere.
#pragma once

#include <locale.h>

// Runs the calling thread in the "C" locale while the guard lives, so that
// printf-style formatting writes numbers with a decimal point; the thread's
// own locale comes back on leaving. Cheap: it swaps a per-thread pointer.
class NumberLocale {
public:
    NumberLocale();
    ~NumberLocale();
    NumberLocale(const NumberLocale &) = delete;
    NumberLocale &operator=(const NumberLocale &) = delete;

private:
    locale_t m_previous;
};

// strtod and strtof in the "C" locale: a point is the decimal mark.
double numberlocale_strtod(const char *text, char **end);
float numberlocale_strtof(const char *text, char **end);
