// Number text independent of the process locale: the "C" locale made once
// and put in force per thread around the kernel's printf-style formatting,
// and the locale-taking forms of strtod for reading numbers back.
#include "core/kernel/base/numberlocale_internal.h"

#include <cstdlib>

namespace {

// Made on first use and kept for the life of the process; null only when
// the system could not make it (formatting then follows the thread's locale).
locale_t c_locale()
{
    static const locale_t made = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return made;
}

} // namespace

NumberLocale::NumberLocale() : m_previous(c_locale() ? uselocale(c_locale()) : (locale_t)0)
{
}

NumberLocale::~NumberLocale()
{
    if (m_previous)
        uselocale(m_previous);
}

double numberlocale_strtod(const char *text, char **end)
{
    return c_locale() ? strtod_l(text, end, c_locale()) : strtod(text, end);
}

float numberlocale_strtof(const char *text, char **end)
{
    return c_locale() ? strtof_l(text, end, c_locale()) : strtof(text, end);
}
