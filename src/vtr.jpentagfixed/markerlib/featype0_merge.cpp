// The passes over a segment array: merging a segment with the one that
// starts near its end, dropping near-identical segments, the simpler
// traced merge, copying and concatenation. The quad finder runs merge and
// duplicate passes in turn before it searches; each pass files its own
// input in the start-point index and keeps its working sets on the stack.
#include "vtr.jpentagfixed/markerlib/featype0_process.h"
#include "vtr.jpentagfixed/markerlib/geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace nmspce_ptg5 {

namespace {

// Joins broken segments and thins out near copies, working on indices into the input array. The
// three passes share one frame: start_pass limits the count, marks the inputs active and files
// them in the process-wide index; the loop queries that index and clears the flag of the segment
// that loses; write_survivors packs the rest into the output. Filing replaces the index's
// contents, so passes cannot overlap. The merging passes also change endpoints in the input array
// itself.
constexpr double k_pi = 3.1415927;
// Segments shorter than this squared length count as this long when the gap is weighed.
constexpr double k_min_long2 = 144;

double length2(const line_s &l) { return (l.x1 - l.x0) * (l.x1 - l.x0) + (l.y1 - l.y0) * (l.y1 - l.y0); }

// Dot product of the two start-to-end vectors: positive below 90 degrees, and 0 when either
// segment has no length.
double direction(const line_s &i, const line_s &j) { return (i.x1 - i.x0) * (j.x1 - j.x0) + (i.y1 - i.y0) * (j.y1 - j.y0); }

double gap2(double x0, double y0, double x1, double y1) { return (x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0); }

// A pass's working sets: which inputs are still in play, and one query's candidates.
struct PassWork {
    std::array<unsigned char, FEA0_PROCESS_MAX_WORK> active;
    std::array<int, FEA0_PROCESS_MAX_WORK> candidates;
};

// The count is clamped in the caller's own variable, so its loops and the indices that queries
// return stay inside PassWork's arrays. Inputs past the limit take no part and are not written
// out.
void start_pass(const line_s *input, int *count, PassWork &work)
{
    *count = std::clamp(*count, 0, FEA0_PROCESS_MAX_WORK);
    work.active.fill(1);
    fea0_process_featype02lookup(input, *count);
}

void write_survivors(const line_s *input, int count, const PassWork &work, line_s *output, int *output_count)
{
    // Input order is kept, and n never passes i, so the output may be the input array itself.
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (work.active[size_t(i)])
            output[n++] = input[i];
    *output_count = n;
}

// Whether i (from its copy) and j (as it is now) join, by the angle, line distance and gap tests.
bool joins(const line_s &i, const line_s &j, double dotthresh, double tolerance2, double half)
{
    double line_dist = std::fabs(i.a * j.x1 + i.b * j.y1 + i.c);
    // The angle test is waived when j's far end lies within half of i's line, since a short piece
    // can have a poor direction of its own.
    if (!(direction(i, j) > 0 && (std::fabs(i.a * j.a + i.b * j.b) >= dotthresh || line_dist < half)))
        return false;
    double dist2 = gap2(i.x1, i.y1, j.x0, j.y0);
    double len1 = length2(i), len2 = length2(j);
    double longer = len1;
    // The final distance test is made against the longer segment's line, using the shorter one's
    // far end; on a tie j counts as the longer.
    if (!(len1 > len2)) {
        line_dist = std::fabs(j.a * i.x0 + j.b * i.y0 + j.c);
        longer = len2;
    }
    // The gap must stay under a quarter of the longer length: length 40 gives 1600 / 16 = 100, a
    // gap below 10. The floor gives 144 / 16 = 9, a gap below 3.
    longer = std::max(longer, k_min_long2);
    return dist2 < tolerance2 && dist2 < longer / 16 && line_dist < half;
}

// Joins j onto i: the longer keeps its equation and takes the other's far end.
void merge_pair(line_s *input, PassWork &work, int i, const line_s &li, int j)
{
    // With li from (0,0) to (40,0) and j from (42,0) to (52,0), 1600 > 100, so i now ends at
    // (52,0) and j goes. On equal lengths j stays. The index is not refiled, so j is still found
    // under its old start.
    if (length2(li) > length2(input[j])) {
        input[i].x1 = input[j].x1;
        input[i].y1 = input[j].y1;
        work.active[size_t(j)] = 0;
    } else {
        input[j].x0 = li.x0;
        input[j].y0 = li.y0;
        work.active[size_t(i)] = 0;
    }
}

bool near_trace_point(const line_s &l) { return distancebetweenpoints(l.x1, l.y1, 227.0, 93.0) < 3.0; }

void trace_segment(int i, const line_s &l)
{
    printf("-----------line %d\n", i);
    printf("  startx1,starty1=%2f,%2f    endx1,endy1=%2f,%2f\n", l.x0, l.y0, l.x1, l.y1);
    printf("  a1,b1,c1=%2f,%2f,%2f\n", l.a, l.b, l.c);
}

} // namespace

// Returns the number of merges; angle is in degrees. A null argument returns 0 and leaves the
// output count untouched.
int fea0_process_combine(line_s *input, int count, line_s *output, int *output_count, double angle,
                         double distance_tolerance)
{
    if (!input || !output || !output_count)
        return 0;
    const double dotthresh = std::cos(angle * k_pi / 180);
    const double tolerance2 = distance_tolerance * distance_tolerance, half = distance_tolerance / 2;
    PassWork work;
    start_pass(input, &count, work);
    int merges = 0;
    for (int i = 0; i < count; ++i) {
        if (!work.active[size_t(i)])
            continue;
        // A copy, because merge_pair may move input[i]'s end while the remaining candidates are
        // still tested against the original one.
        const line_s li = input[i];
        // The query only preselects by grid cell, so a tolerance larger than the cell does not
        // widen the search.
        int n = fea0_process_get_startlines(li.x1, li.y1, work.candidates.data(), FEA0_PROCESS_MAX_WORK);
        // The loop goes on after a merge, even when i itself has just gone.
        for (int c = 0; c < n; ++c) {
            int j = work.candidates[size_t(c)];
            if (j == i || !work.active[size_t(j)] || !joins(li, input[j], dotthresh, tolerance2, half))
                continue;
            merge_pair(input, work, i, li, j);
            ++merges;
        }
    }
    write_survivors(input, count, work, output, output_count);
    return merges;
}

int fea0_process_remove_duplicates(line_s *input, int count, line_s *output, int *output_count, double angle,
                                   double distance_tolerance)
{
    if (!input || !output || !output_count)
        return 0;
    const double dotthresh = std::cos(angle * k_pi / 180);
    const double tolerance2 = distance_tolerance * distance_tolerance;
    PassWork work;
    start_pass(input, &count, work);
    int dropped = 0;
    for (int i = 0; i < count; ++i) {
        if (!work.active[size_t(i)])
            continue;
        // A reference is enough here, as this pass clears flags but moves no endpoints.
        const line_s &li = input[i];
        int n = fea0_process_get_startlines(li.x0, li.y0, work.candidates.data(), FEA0_PROCESS_MAX_WORK);
        for (int c = 0; c < n; ++c) {
            int j = work.candidates[size_t(c)];
            if (j == i || !work.active[size_t(j)])
                continue;
            const line_s &lj = input[j];
            if (!(gap2(li.x0, li.y0, lj.x0, lj.y0) < tolerance2 && gap2(li.x1, li.y1, lj.x1, lj.y1) < tolerance2 &&
                  std::fabs(li.a * lj.a + li.b * lj.b) >= dotthresh))
                continue;
            // The shorter one goes, and on a tie i does: of two exact copies at 0 and 1, the
            // second survives.
            work.active[size_t(length2(li) > length2(lj) ? j : i)] = 0;
            ++dropped;
        }
    }
    write_survivors(input, count, work, output, output_count);
    return dropped;
}

int fea0_process_combinedebug(line_s *input, int count, line_s *output, int *output_count, double angle,
                              double distance_tolerance)
{
    if (!input || !output || !output_count)
        return 0;
    const double dotthresh = std::cos(angle * k_pi / 180);
    const double tolerance2 = distance_tolerance * distance_tolerance;
    PassWork work;
    start_pass(input, &count, work);
    int merges = 0;
    for (int i = 0; i < count; ++i) {
        if (!work.active[size_t(i)])
            continue;
        const line_s li = input[i];
        const bool trace = near_trace_point(li);
        if (trace)
            trace_segment(i, li);
        int n = fea0_process_get_startlines(li.x1, li.y1, work.candidates.data(), FEA0_PROCESS_MAX_WORK);
        if (trace)
            printf("num_lines2=%d\n", n);
        for (int c = 0; c < n; ++c) {
            int j = work.candidates[size_t(c)];
            if (j == i || !work.active[size_t(j)])
                continue;
            const line_s &lj = input[j];
            double dot = std::fabs(li.a * lj.a + li.b * lj.b);
            if (trace) {
                printf(" templines2[l2]=%d\n", j);
                printf("        startx2,starty2=%2f,%2f    endx2,endy2=%2f,%2f\n", lj.x0, lj.y0, lj.x1, lj.y1);
                printf("        a2,b2,c2=%2f,%2f,%2f\n", lj.a, lj.b, lj.c);
                printf("id2=%d  fabs(a1*a2+b1*b2)=%2f  dotthresh=%2f\n", j, dot, dotthresh);
            }
            // Unlike joins, this needs the angle test to pass and checks neither line distance nor
            // gap against length, so parallel segments set slightly apart can merge.
            if (dot >= dotthresh && direction(li, lj) > 0 && gap2(li.x1, li.y1, lj.x0, lj.y0) < tolerance2) {
                merge_pair(input, work, i, li, j);
                ++merges;
            }
        }
    }
    write_survivors(input, count, work, output, output_count);
    return merges;
}

void fea0_process_copy(const line_s *source, int count, line_s *destination, int *count_out)
{
    for (int i = 0; i < count; ++i)
        destination[i] = source[i];
    *count_out = count;
}

// capacity is the total size of destination, not the room left: with 8 present, 5 offered and a
// capacity of 10, two are appended and the rest are dropped silently.
void fea0_process_concatentate(line_s *destination, int *destination_count, const line_s *source, int count,
                               int capacity)
{
    int at = *destination_count;
    for (int i = 0; i < count && at < capacity; ++i)
        destination[at++] = source[i];
    *destination_count = at;
}

} // namespace nmspce_ptg5
