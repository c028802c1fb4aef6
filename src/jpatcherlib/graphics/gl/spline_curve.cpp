// B-spline evaluation of stroke curves: the knot vectors of open and closed
// channels and de Boor's algorithm, for the sketch's strokes.
#include "jpatcherlib/graphics/gl/spline_curve_internal.h"

#include <algorithm>
#include <new>

namespace {

// One sample of the piece [t_i, t_(i+1)] of degree n, from the coefficients
// c_(i-n+1) .. c_(i+1), in the textbook's indexing.
double deboor(const std::vector<double> &c, const std::vector<double> &t, int n, long i, double u, double *a)
{
    for (long j = i - n + 1; j <= i + 1; j++)
        a[j - (i - n + 1)] = c[j];
    auto at = [&](long j) -> double & { return a[j - (i - n + 1)]; };
    for (int r = 1; r <= n; r++)
        for (long j = i + 1; j >= i - n + r + 1; j--) {
            double w = (t[j + n - r] - u) / (t[j + n - r] - t[j - 1]);
            at(j) = w * at(j - 1) + (1.0 - w) * at(j);
        }
    return at(i + 1);
}

// Open: the values, the last repeated n - 1 times; knots n zeros, 1 .. P - 1,
// P - 1 repeated until there are P + 2n - 2 of them.
void open_channel(const std::vector<double> &v, int n, std::vector<double> &c, std::vector<double> &t, long &first,
                  long &last)
{
    long P = (long)v.size();
    c = v;
    c.insert(c.end(), n - 1, v.back());
    t.assign(n, 0.0);
    for (long k = 1; k <= P - 1; k++)
        t.push_back((double)k);
    while ((long)t.size() < P + 2 * n - 2)
        t.push_back((double)(P - 1));
    first = n - 1;
    last = n + (P - 1) - 2;
}

// Closed: a periodic B-spline, the values wrapped by n more (modulo P) over
// uniform knots, one piece per point.
void closed_channel(const std::vector<double> &v, int n, std::vector<double> &c, std::vector<double> &t, long &first,
                    long &last)
{
    long P = (long)v.size();
    c = v;
    for (long k = 0; k < n; k++)
        c.push_back(v[k % P]);
    t.clear();
    for (long k = 0; k < P + 2 * n - 1; k++)
        t.push_back((double)k);
    first = n - 1;
    last = n - 1 + P - 1;
}

void sample_channel(const std::vector<double> &v, int n, bool closed, long s, std::vector<double> &out)
{
    std::vector<double> c, t;
    long first = 0, last = -1;
    if (closed)
        closed_channel(v, n, c, t, first, last);
    else
        open_channel(v, n, c, t, first, last);
    double a[k_spline_max_order + 1];
    for (long i = first; i <= last; i++) {
        if (!(t[i] < t[i + 1]))
            continue;
        for (long k = 0; k <= s; k++) {
            double u = t[i] + (double)k * (t[i + 1] - t[i]) / (double)s;
            out.push_back(deboor(c, t, n, i, u, a));
        }
    }
}

} // namespace

bool spline_curve_evaluate(const SplineCurve &curve, long segments, SplineSamples &out)
{
    out.clear();
    if (curve.points.empty())
        return false;
    long s = std::max(segments, 1L);
    try {
        out.resize(curve.order.size());
        for (size_t ch = 0; ch < curve.order.size(); ch++) {
            int n = std::min(curve.order[ch], k_spline_max_order);
            if (n < 1) {
                out[ch].push_back(curve.points.front()[ch]);
                continue;
            }
            std::vector<double> v;
            v.reserve(curve.points.size());
            for (const std::vector<double> &p : curve.points)
                v.push_back(p[ch]);
            sample_channel(v, n, curve.closed, s, out[ch]);
        }
    } catch (const std::bad_alloc &) {
        out.clear();
        return false;
    }
    return true;
}
