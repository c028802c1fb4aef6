// The resampling filters, their supports and their tables: each built-in
// filter is tabulated once at start-up (bitwrap_init) and the tables freed at
// shutdown; the resampler asks here for a filter's support.
#include "jpatcherlib/graphics/bitwrap/bitwrap.h"
#include "jpatcherlib/graphics/bitwrap/bitwrap_runtime.h"

#include <cmath>
#include <cstddef>

#include "core/kernel/memory/sysmem.h"

namespace {

// Every filter here is a closed formula in the distance, and all but the box are symmetric because
// they work on its absolute value. The built-in array ties each function to its support and table,
// and lookup compares function pointers, so a wrapper around a built-in filter counts as a foreign
// one. Start-up tables and foreign tables come from the same generator; only the foreign ones pass
// to the caller.
constexpr double k_pi = 3.141592653589793;
// Table resolution: a support of 3 gives 49152 steps and so 49153 entries.
constexpr double k_entries_per_unit = 16384.0;
// No table may be larger than this many entries (a caller's support of
// about 65,000), so that a wild support fails cleanly instead of asking for
// gigabytes.
constexpr double k_max_entries = 1 << 30;

struct BuiltIn {
    t_bitwrap_filter filter;
    double support;
    double *table;
};

// In the order they are tabulated.
BuiltIn s_builtins[] = {
    {bitwrap_lanczos3_filter, 3.0, nullptr}, {bitwrap_mitchell_filter, 2.0, nullptr},
    {bitwrap_bspline_filter, 2.0, nullptr},  {bitwrap_bell_filter, 1.5, nullptr},
    {bitwrap_triangle_filter, 1.0, nullptr}, {bitwrap_box_filter, 0.5, nullptr},
    {bitwrap_filter_filter, 1.0, nullptr},
};

BuiltIn *builtin_of(t_bitwrap_filter filter)
{
    for (BuiltIn &b : s_builtins)
        if (b.filter == filter)
            return &b;
    return nullptr;
}

} // namespace

double bitwrap_box_filter(double x)
{
    // One end is open so that a point halfway between two samples, at distances -0.5 and 0.5,
    // takes just one of them.
    return x > -0.5 && x <= 0.5 ? 1.0 : 0.0;
}

double bitwrap_triangle_filter(double x)
{
    double a = std::fabs(x);
    return a < 1.0 ? 1.0 - a : 0.0;
}

double bitwrap_bell_filter(double x)
{
    double a = std::fabs(x);
    // The pieces meet at 0.5, where both give 0.5.
    if (a < 0.5)
        return 0.75 - a * a;
    if (a < 1.5)
        return 0.5 * (a - 1.5) * (a - 1.5);
    return 0.0;
}

double bitwrap_bspline_filter(double x)
{
    double a = std::fabs(x);
    if (a < 1.0)
        return 0.5 * a * a * a - a * a + 0.6666666666666666;
    if (a < 2.0) {
        double t = 2.0 - a;
        return t * t * t * 0.16666666666666666;
    }
    return 0.0;
}

double bitwrap_mitchell_filter(double x)
{
    double a = std::fabs(x);
    if (a < 1.0)
        return (7.0 * a * a * a - 12.0 * a * a + 5.333333333333333) / 6.0;
    if (a < 2.0)
        return (-2.3333333333333335 * a * a * a + 12.0 * a * a - 20.0 * a + 10.666666666666666) / 6.0;
    return 0.0;
}

double bitwrap_sinc(double x)
{
    double px = k_pi * x;
    // The test avoids 0/0 at the centre, where the limit is 1.
    return px == 0.0 ? 1.0 : std::sin(px) / px;
}

double bitwrap_lanczos3_filter(double x)
{
    double a = std::fabs(x);
    return a < 3.0 ? bitwrap_sinc(a) * bitwrap_sinc(a / 3.0) : 0.0;
}

double bitwrap_filter_filter(double x)
{
    double a = std::fabs(x);
    return a < 1.0 ? 2.0 * a * a * a - 3.0 * a * a + 1.0 : 0.0;
}

t_bitwrap_filter bitwrap_filter_default(void)
{
    return bitwrap_mitchell_filter;
}

double *bitwrap_kernelgen(t_bitwrap_filter filter, double support)
{
    // Written as a negated comparison so that a NaN support is refused too, before the cast to
    // long.
    if (!filter || !(support >= 0.0) || support * k_entries_per_unit >= k_max_entries)
        return nullptr;
    auto n = (long)(support * k_entries_per_unit);
    auto *table = (double *)sysmem_newptr((n + 1) * (long)sizeof(double));
    if (!table)
        return nullptr;
    // A support below 1/16384 truncates to no steps, and the loop's division would be 0/0.
    if (n == 0) {
        table[0] = filter(0.0);
        return table;
    }
    // Dividing by n puts the last entry exactly on the support even after truncation: 0.0001 gives
    // n = 1, with entries at 0 and 0.0001.
    for (long j = 0; j <= n; j++)
        table[j] = filter((double)j * support / (double)n);
    return table;
}

long bitwrap_filter_support(t_bitwrap_filter filter, double *support, double **kernel)
{
    if (!filter || !support || !kernel)
        return -1;
    if (BuiltIn *b = builtin_of(filter)) {
        *support = b->support;
        *kernel = b->table;
        return 0;
    }
    *kernel = bitwrap_kernelgen(filter, *support);
    // The result is 0 even when no table could be made, so callers must test *kernel.
    return 0;
}

bool bitwrap_is_builtin(t_bitwrap_filter filter)
{
    return builtin_of(filter) != nullptr;
}

void bitwrap_init(void)
{
    // Existing tables are kept, so a repeated call leaks nothing and retries only those that
    // failed.
    for (BuiltIn &b : s_builtins)
        if (!b.table)
            b.table = bitwrap_kernelgen(b.filter, b.support);
}

void bitwrap_quit(void)
{
    for (BuiltIn &b : s_builtins) {
        sysmem_freeptr(b.table);
        // Cleared so that a later bitwrap_init tabulates again.
        b.table = nullptr;
    }
}
