// The editing model in the real program, run headless: a patcher of three
// object boxes whose one cord runs through a box in the way holds the
// plug-in box "zuneditprobe" (tests/bundles/zuneditprobe.c), which at
// load-bang reads the boxes' rectangles and the cord's ends through the API,
// asks the patcher for hit tests and a box span, routes the cord around the
// box in the way and has the patcher write itself. Its lines are checked
// whole, and jq reads the routed midpoints back out of the written file.
#include "program.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace zun_test;

// Boxes, as a file lists them (front of the stacking order first, so the
// box list runs the other way: probe, sink, blocker, source): "source" [i]
// above, "blocker" [print] right across the way down, "sink" [print]
// below, and the probe far off to the right-bottom, where it stays out of
// every answer. Box edges are chosen off the 3-pixel routing grid (left
// and top 2 mod 3, right and bottom 1 mod 3), so that no grid cell merely
// touches a box or its 10-pixel near zone. The cord's file midpoints bend out to x 20, left
// of every box.
const char *const k_fixture = R"({"patcher": {"boxes": [
  {"box": {"zunclass": "newobj", "id": "obj-1", "text": "i", "varname": "source",
           "patching_rect": [101, 41, 50, 20]}},
  {"box": {"zunclass": "newobj", "id": "obj-2", "text": "print", "varname": "blocker",
           "patching_rect": [62, 92, 140, 20]}},
  {"box": {"zunclass": "newobj", "id": "obj-3", "text": "print", "varname": "sink",
           "patching_rect": [101, 161, 50, 20]}},
  {"box": {"zunclass": "newobj", "id": "obj-4", "text": "zuneditprobe",
           "patching_rect": [302, 302, 80, 20]}}],
 "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-3", 0],
                          "midpoints": [110.5, 80, 20, 80, 20, 140, 110.5, 140]}}]}}
)";

// Where the numbers come from. An object box has inlets and outlets 3 high
// at its top and bottom edges; a lone port is 9 wide at x 5 (centre 9.5),
// with the default target width 9 and inset 5. So the outlet of "source"
// ends the cord at (101 + 9.5, 41 + 20 - 1): its bottom row; the inlet of
// "sink" starts at (101 + 9.5, 161): its top. The file's midpoints already
// run straight from both ends (first leg vertical from x 110.5, level legs,
// last leg vertical into the inlet), so loading keeps them as they are.
//
// Hit tests, in a view that is neither locked nor in presentation:
// - (110.5, 162) lies 1 below the top of "sink", on its inlet (x 5 to 14,
//   y 0 to 3 in the box): code 2, inlet 0.
// - (110.5, 62.5) lies in no box; the nearest by squared gap is "source"
//   (1.5 below it, against 29.5 above "blocker"), and the point is 1.5
//   below its outlet's rectangle, inside the 2 units an outlet is given:
//   code 3, outlet 0.
// - (30, 140) lies in no box; squared gaps: "blocker" 32² + 28² = 1808,
//   "sink" 71² + 21² = 5482, "source" further, so "blocker" is found, and
//   the point lies outside it: code 0.
// - (110.5, 162) again in a locked view: ports do not count, the body does:
//   code 1.
//
// Box span of "source" and "sink": their rectangles (101..151 by 41..181)
// widened by the cord's bounds. The cord's path runs through its points
// truncated and moved to pixel centres: (110.5, 60.5) (110.5, 80.5)
// (20.5, 80.5) (20.5, 140.5) (110.5, 140.5) (110.5, 161.5); rounding its
// right-angled corners keeps the extent, 20.5..110.5 by 60.5..161.5, and a
// cord without a paint style has a margin of 7: 13.5..117.5 by 53.5..168.5.
// Together: x 13.5, y 41, width 151 - 13.5 = 137.5, height 181 - 41 = 140.
//
// Route: from cell (110 / 3, 60 / 3 + 1) = (36, 21) to (110 / 3, 161 / 3
// - 1) = (36, 52), in steps that cost 10, twice that at a turn, 50 times
// that on a box and twice that in a box's near zone (10 pixels around it).
// Straight down runs over "blocker" (x 62..202, y 92..112). The cheapest
// way goes down through the near zone of "source" (to y 71) into the free
// rows 24 to 26 (y 72..81, above the near zone of "blocker" at 82), left
// to column 16 (x 48..51, the first clear of that near zone at 52; the
// way round to the right would need column 71), down to row 49 (y 147..150,
// the last row above the near zone of "sink" at 151), right to column 36
// and down to the goal. Ties between equally cheap rows go to the node
// inserted last, which is the one reached by going on straight, so the
// path turns at the last free row of each band: rows 26 and 49. Its corners
// are (108, 63) (108, 78) (48, 78) (48, 147) (108, 147) (108, 156); the
// first and last drop (they continue the vertical legs at both ends) and
// the outer x values become the ends' exact x: (110.5, 78) (48, 78)
// (48, 147) (110.5, 147), which stay as they are when set (level and
// vertical legs, both ends straight).
const std::vector<std::string> k_expected = {
    // The named boxes in box-list order, from the first box on.
    "zuneditprobe: sink rect 101 161 50 20",
    "zuneditprobe: blocker rect 62 92 140 20",
    "zuneditprobe: source rect 101 41 50 20",
    "zuneditprobe: cord source 0 -> sink 0 from 110.5 60 to 110.5 161",
    "zuneditprobe: loaded midpoints 110.5 80 20 80 20 140 110.5 140",
    "zuneditprobe: hittest unlocked 110.5 162: 0 code 2 index 0 box sink",
    "zuneditprobe: hittest unlocked 110.5 62.5: 0 code 3 index 0 box source",
    "zuneditprobe: hittest unlocked 30 140: 0 code 0 box blocker",
    "zuneditprobe: hittest locked 110.5 162: 0 code 1 box sink",
    "zuneditprobe: boxspan source sink: 0 13.5 41 137.5 140",
    "zuneditprobe: route 0",
    "zuneditprobe: routed midpoints 110.5 78 48 78 48 147 110.5 147",
    "zuneditprobe: write 0",
};

// The lines of the output that start with the prefix, in order.
std::vector<std::string> lines_starting(const std::string &out, const std::string &prefix)
{
    std::vector<std::string> lines;
    for (size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1)
        if (out.compare(at, prefix.size(), prefix) == 0)
            lines.push_back(out.substr(at, nl - at));
    return lines;
}

// What jq prints for the filter over the file (a child process).
std::string jq(const std::string &filter, const std::string &file)
{
    std::string command = "jq -c '" + filter + "' '" + file + "' 2>&1";
    FILE *child = popen(command.c_str(), "r");
    if (!child)
        return "jq did not start";
    std::string out;
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, child))
        out.append(buf, n);
    int status = pclose(child);
    return status == 0 ? out : "jq failed (" + std::to_string(status) + "): " + out;
}

TEST_F(ProgramTest, APluginReadsRoutesAndSavesItsPatchersGeometry)
{
    std::string folder = std::string(getenv("HOME")) + "/editing";
    mkdir(folder.c_str(), 0755);
    std::string file = folder + "/fixture.json";
    std::ofstream(file) << k_fixture;
    write_searchpath(ZUN_TEST_BUNDLES_DIR);
    Program zun({file});
    ASSERT_TRUE(zun.started());
    // The probe's last line comes once the patcher has written its file.
    EXPECT_TRUE(zun.wait_for_line(k_expected.back(), std::chrono::seconds(20)));
    EXPECT_EQ(lines_starting(zun.output(), "zuneditprobe: "), k_expected) << zun.output();
    EXPECT_EQ(zun.output().find("not available in this runtime"), std::string::npos) << zun.output();
    EXPECT_EQ(zun.output().find("No such object"), std::string::npos) << zun.output();
    // The written file holds the routed cord.
    EXPECT_EQ(jq(".patcher.lines[0].patchline.midpoints", file), "[110.5,78,48,78,48,147,110.5,147]\n");
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);
    unlink((std::string(getenv("XDG_CONFIG_HOME")) + "/Zun/zunsearchpaths.txt").c_str());
}

} // namespace
