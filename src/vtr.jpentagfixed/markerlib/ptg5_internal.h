// Not offered to plug-ins and may change: what the detector's files
// share, the caller's result arrays and the two stages the detector runs
// after its passes.
#pragma once

#include "vtr.jpentagfixed/markerlib/ptg5.h"

namespace nmspce_ptg5 {

// The caller's result arrays of one detection.
struct Ptg5Results {
    int *ids;
    double *x[4], *y[4];
    double *size;
    int *count;
};

// Reads the code of one quad in the working image and appends a result for each rotation that
// decodes, while the count is below PTG5_MAX_RESULTS.
void pentag_sample_quad(const unsigned char *image, char colour, const quad_s &quad, const Ptg5Results &results);
// Drops each result whose centre lies inside the outline of a larger result, whatever its
// number: the quad of a marker's inner cells is no marker of its own. The results after it,
// with their homographies, move up; the count falls.
void pentag_drop_nested_results(const Ptg5Results &results);
// The filter stage: ages the tracks, then smooths the corners of the results that match one.
void pentag_filter_results(const Ptg5Results &results);
// Frees every track.
void pentag_filter_reset();

} // namespace nmspce_ptg5
