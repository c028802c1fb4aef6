// The frame-to-frame filter of marker corners and the detection switches.
// Each marker in view keeps a track of running means, one per corner
// coordinate: small movements are averaged away (up to 20 samples, then
// each new one weighs 1/21), a jump past the maximum deviation restarts
// that coordinate at once. Tracks not matched for five filtered calls are
// freed. Before it, results nested inside a larger marker are dropped.
#include "vtr.jpentagfixed/markerlib/ptg5_internal.h"

#include <cmath>

namespace nmspce_ptg5 {

// Cleans up one frame's results in place, first by removing nested ones and then by smoothing
// corners against tracks kept between calls. Each filtering call ages the tracks, rebuilds the
// number lookup, then matches each result and either opens a track or follows one. Row m of the
// homography table belongs to result m, so code that moves a result or changes its corners must
// update that row too. pentag_filter_reset has to run before the first filtered call, because a
// zeroed track would count as marker 0.
unsigned char pentag_filtering_mode = 0;
float pentag_filtering_maxdev = 1.5f;
pentag_filter_track pentag_filter_storage[PTG5_FILTER_TRACKS];
int pentag_filter_lookup_by_id[256];

namespace {

// A match sets 5 and each later call takes one off before matching: 4, 3, 2, 1, then 0 frees the
// track. A marker that returns on the fifth call after its last match therefore starts afresh.
constexpr unsigned char k_frames_kept = 5;
constexpr unsigned char k_full_count = 20;
// Squared, so the limit is 10 pixels per corner; it is used only when several tracks share a
// number.
constexpr float k_match_radius2 = 100.0f;

void build_lookup()
{
    for (int &entry : pentag_filter_lookup_by_id)
        entry = -1;
    for (int t = 0; t < PTG5_FILTER_TRACKS; ++t) {
        const int id = pentag_filter_storage[t].id;
        if (id < 0 || id > 255)
            continue;
        int &entry = pentag_filter_lookup_by_id[id];
        // Once set, -2 stays, so a third track with the same number does not replace it with an
        // index.
        entry = entry == -1 ? t : -2;
    }
}

void age_tracks()
{
    // The id test comes first so that a free track's count of 0 is not decremented and wrapped to
    // 255.
    for (pentag_filter_track &track : pentag_filter_storage)
        if (track.id >= 0 && --track.frames_left == 0)
            track.id = -1;
}

bool corners_near(const pentag_filter_track &track, const Ptg5Results &r, int m)
{
    for (int j = 0; j < 4; ++j) {
        const float dx = float(r.x[j][m] - double(track.corner[j].x_mean));
        const float dy = float(r.y[j][m] - double(track.corner[j].y_mean));
        // All four corners must pass, and the limit itself fails: dx = 6 and dy = 8 give exactly
        // 100.
        if (!(dx * dx + dy * dy < k_match_radius2))
            return false;
    }
    return true;
}

// The track result m matches, or -1.
int matching_track(const Ptg5Results &r, int m)
{
    const int id = r.ids[m];
    const int entry = id >= 0 && id < 256 ? pentag_filter_lookup_by_id[id] : -1;
    // A lone track matches by number however far the marker moved; the regional filter then
    // restarts the coordinates that jumped.
    if (entry != -2)
        return entry;
    for (int t = 0; t < PTG5_FILTER_TRACKS; ++t)
        if (pentag_filter_storage[t].id == id && corners_near(pentag_filter_storage[t], r, m))
            return t;
    return -1;
}

void open_track(const Ptg5Results &r, int m)
{
    // With every track in use the loop ends without storing anything, and the result keeps its
    // measured corners.
    for (pentag_filter_track &track : pentag_filter_storage) {
        if (track.id >= 0)
            continue;
        track.id = r.ids[m];
        track.frames_left = k_frames_kept;
        for (int j = 0; j < 4; ++j)
            track.corner[j] = {float(r.x[j][m]), float(r.y[j][m]), 1, 1};
        return;
    }
}

void follow_track(pentag_filter_track &track, const Ptg5Results &r, int m)
{
    for (int j = 0; j < 4; ++j) {
        pentag_filter_corner &c = track.corner[j];
        r.x[j][m] = pentag_regional_filter(float(r.x[j][m]), &c.x_count, &c.x_mean);
        r.y[j][m] = pentag_regional_filter(float(r.y[j][m]), &c.y_count, &c.y_mean);
    }
    // The corners have just changed, so the matrix is recomputed to keep agreeing with them.
    find_forward_homography(r.x[0][m], r.y[0][m], r.x[1][m], r.y[1][m], r.x[2][m], r.y[2][m], r.x[3][m],
                            r.y[3][m], 1.0, 1.0, &pentag_internal_marker_homog[m]);
    track.frames_left = k_frames_kept;
}

// Whether (px, py) lies inside or on the convex outline of result m, in either winding.
bool inside_outline(const Ptg5Results &r, int m, double px, double py)
{
    int positive = 0, negative = 0;
    for (int j = 0; j < 4; ++j) {
        const int k = (j + 1) % 4;
        const double cross = (r.x[k][m] - r.x[j][m]) * (py - r.y[j][m]) - (r.y[k][m] - r.y[j][m]) * (px - r.x[j][m]);
        positive += cross > 0;
        negative += cross < 0;
    }
    // With corners (0,0), (10,0), (10,10), (0,10), the point (5,5) gives four positive products
    // and is inside; (15,5) gives both signs and is outside. A zero product counts for neither
    // sign, which admits the edge.
    return positive == 0 || negative == 0;
}

bool nested(const Ptg5Results &r, int m)
{
    const double cx = (r.x[0][m] + r.x[1][m] + r.x[2][m] + r.x[3][m]) / 4;
    const double cy = (r.y[0][m] + r.y[1][m] + r.y[2][m] + r.y[3][m]) / 4;
    // The strict size comparison keeps two equally large overlapping results from dropping each
    // other.
    for (int k = 0; k < *r.count; ++k)
        if (k != m && r.size[k] > r.size[m] && inside_outline(r, k, cx, cy))
            return true;
    return false;
}

} // namespace

void pentag_drop_nested_results(const Ptg5Results &r)
{
    // Decided over the whole list first, so that the order of the results does not matter.
    bool drop[PTG5_MAX_RESULTS];
    const int count = *r.count;
    for (int m = 0; m < count; ++m)
        drop[m] = nested(r, m);
    int kept = 0;
    for (int m = 0; m < count; ++m) {
        if (drop[m])
            continue;
        // kept never exceeds m, so a copy cannot overwrite a row still to be read. With row 1 of
        // four dropped, row 2 moves to 1, row 3 to 2, and the count becomes 3.
        if (kept != m) {
            r.ids[kept] = r.ids[m];
            for (int j = 0; j < 4; ++j) {
                r.x[j][kept] = r.x[j][m];
                r.y[j][kept] = r.y[j][m];
            }
            r.size[kept] = r.size[m];
            pentag_internal_marker_homog[kept] = pentag_internal_marker_homog[m];
        }
        ++kept;
    }
    *r.count = kept;
}

float pentag_regional_filter(float value, unsigned char *count, float *mean)
{
    const float d = std::fabs(value - *mean);
    // With maxdev 1.5, mean 10 and count 1, a value of 11 gives 10.5; then 12 moves exactly 1.5,
    // is still averaged with weight 1/3, and gives 11.
    if (d > pentag_filtering_maxdev || *count == 0) {
        *mean = value;
        *count = 1;
        return value;
    }
    const unsigned n = *count;
    const float w = 1.0f / float(n + 1);
    const float result = float(double(*mean) * (1.0 - double(w)) + double(w * value));
    *mean = (float(n) * *mean + value) / float(n + 1);
    // Capping the count keeps the newest weight at 1/21, so the mean can still follow slow drift.
    if (n < k_full_count)
        ++*count;
    return result;
}

void pentag_filter_results(const Ptg5Results &r)
{
    age_tracks();
    // Built after ageing so that it holds no freed track, and not updated in the loop: two results
    // with the same new number each open a track.
    build_lookup();
    for (int m = 0; m < *r.count; ++m) {
        const int t = matching_track(r, m);
        if (t < 0)
            open_track(r, m);
        else
            follow_track(pentag_filter_storage[t], r, m);
    }
}

void pentag_filter_reset()
{
    for (pentag_filter_track &track : pentag_filter_storage)
        track = pentag_filter_track{-1, 0, {}};
}

void ptg5_set_filtering_mode(char mode) { pentag_filtering_mode = static_cast<unsigned char>(mode); }

void ptg5_set_filter_parameters(float maxdev, float, float, float, float) { pentag_filtering_maxdev = maxdev; }

// Sets the repair switches 11 to 13 one at a time, whereas pentag_set_setting_repair_broken_border
// writes all three; the later call wins.
void pentag_set_switch(int number, char value)
{
    const auto v = static_cast<unsigned char>(value);
    switch (number) {
    case 10: ptg5_fea1_find_full_res_on = v; break;
    case 11: quad_find_mode_broken_side_on = v; break;
    case 12: quad_find_mode_border_chopping_side_on = v; break;
    case 13: quad_find_mode_missing_corner_on = v; break;
    default: break;
    }
}

} // namespace nmspce_ptg5
