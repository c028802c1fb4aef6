// Multi-channel B-spline curves: the control points of a sketch stroke,
// each channel either constant (its first point's value) or a B-spline of
// its own degree, sampled by de Boor's algorithm when the stroke is drawn.
// Not offered to plug-ins; may change. C++ only.
#pragma once

#include <vector>

// The most a channel's degree may be.
constexpr int k_spline_max_order = 64;

struct SplineCurve {
    bool closed = false;
    std::vector<int> order;                    // per channel: a degree of 1 or more, or below 1 for constant
    std::vector<std::vector<double>> points;   // each of order.size() values, in the order added
};

// Samples of each channel, in channel order; a constant channel has one.
using SplineSamples = std::vector<std::vector<double>>;

// Samples every channel with `segments` samples per piece (at least 1; each
// piece gives segments + 1, its end repeated as the next piece's start). An
// open curve of P points starts at its first point and ends at its last,
// (P - 1) * (segments + 1) samples; a closed one is a periodic B-spline
// through its points, P * (segments + 1) samples, ending where it starts.
// False, with nothing sampled, for a curve without points or without memory.
bool spline_curve_evaluate(const SplineCurve &curve, long segments, SplineSamples &out);
