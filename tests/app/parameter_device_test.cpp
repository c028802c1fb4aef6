// A device patcher in the real program, run headless with the tests'
// stand-in for the host ("zunfakehost") and two parameter boxes of a test
// plug-in ("zunparamprobe", through API group 28): at load-bang cues make
// the boxes check the box side and the wrapped messages, read the host's
// learning colour through info item 31, send a colour scheme, read back the
// object box's background default, save the device and have the host print
// what it was asked. The saved file keeps the parameters' settings.
#include "program.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace zun_test;

std::string box(const std::string &id, const std::string &text, const std::string &extra = "")
{
    return R"({"box": {"zunclass": "newobj", "id": ")" + id + R"(", "text": ")" + text +
           R"(", "patching_rect": [10, 10, 120, 22])" + extra + "}}";
}

std::string cord(const std::string &from, int outlet, const std::string &to)
{
    return R"({"patchline": {"source": [")" + from + "\", " + std::to_string(outlet) + R"(], "destination": [")" +
           to + R"(", 0]}})";
}

std::string parameter(const std::string &settings)
{
    return R"(, "saved_object_attributes": {"parameter_enable": 1}, "saved_attribute_attributes": {"valueof": {)" +
           settings + "}}";
}

// The device: a host, an Enum and a Blob parameter, and cues fired from
// the trigger's right outlet to its left.
std::string device_json()
{
    struct Cue {
        const char *words, *to;
    };
    const Cue cues[] = {
        {"zuncue dump", "obj-3"},      {"zuncue writedevice", "obj-4"},
        {"zuncue getdefault newobj_bgcolor", "obj-3"},
        {"zuncue colors control_text_bg 0.2 0.4 0.6 1. surface_bg 0.3 0.3 0.35 1.", "obj-3"},
        {"zuncue getinfo 31", "obj-4"}, {"zuncue report", "obj-5"},
        {"zuncue report", "obj-4"},     {"zuncue classtest", "obj-5"},
        {"zuncue selftest", "obj-4"},
    };
    const int n = (int)(sizeof cues / sizeof cues[0]);
    std::string trigger = "t";
    for (int i = 0; i < n; i++)
        trigger += " b";
    std::vector<std::string> boxes = {
        box("obj-1", "loadbang"), box("obj-2", trigger), box("obj-3", "zunfakehost"),
        box("obj-4", "zunparamprobe",
            parameter(R"("parameter_longname": "mode", "parameter_modmode": 2, "parameter_type": 2, )"
                      R"("parameter_mmin": 0.0, "parameter_mmax": 3.0, "parameter_enum": ["a", "b", "c", "d"], )"
                      R"("parameter_speedlim": 0)")),
        box("obj-5", "zunparamprobe", parameter(R"("parameter_longname": "data", "parameter_type": 3)")),
    };
    std::vector<std::string> lines = {cord("obj-1", 0, "obj-2")};
    for (int i = 0; i < n; i++) {
        std::string id = "obj-" + std::to_string(10 + i);
        boxes.push_back(box(id, cues[i].words));
        lines.push_back(cord("obj-2", i, id));
        lines.push_back(cord(id, 0, cues[i].to));
    }
    std::string out = R"({"patcher": {"boxes": [)";
    for (size_t i = 0; i < boxes.size(); i++)
        out += (i ? ", " : "") + boxes[i];
    out += R"(], "lines": [)";
    for (size_t i = 0; i < lines.size(); i++)
        out += (i ? ", " : "") + lines[i];
    return out + "]}}";
}

// The lines of the output that start with the prefix, in order.
std::vector<std::string> lines_of(const std::string &out, const std::string &prefix)
{
    std::vector<std::string> got;
    for (size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1)
        if (out.compare(at, prefix.size(), prefix) == 0)
            got.push_back(out.substr(at, nl - at));
    return got;
}

std::string jq(const std::string &filter, const std::string &file)
{
    std::string command = "jq -c '" + filter + "' '" + file + "'";
    std::string out;
    if (FILE *p = popen(command.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

TEST_F(BundlesProgramTest, ADeviceTalksToItsHostAndKeepsItsParameters)
{
    std::string file = std::string(getenv("HOME")) + "/device.json";
    std::ofstream(file) << device_json();
    Program zun({file});
    ASSERT_TRUE(zun.started());
    ASSERT_TRUE(zun.wait_for_line("zunfakehost: dump done", std::chrono::seconds(30))) << zun.output();
    const std::string &out = zun.output();

    EXPECT_EQ(lines_of(out, "zunparamprobe: FAILED"), std::vector<std::string>{}) << out;
    EXPECT_EQ(lines_of(out, "zunparamprobe: ok").size(), 12u) << out;
    EXPECT_NE(out.find("zuntinyprobe: missing obex! cannot install parameter"), std::string::npos) << out;
    EXPECT_EQ(lines_of(out, "zunparamprobe: type"),
              (std::vector<std::string>{"zunparamprobe: type 2 speedlim 1 mirrors 16",
                                        "zunparamprobe: type 3 speedlim 1 mirrors 6"}))
        << out;
    EXPECT_EQ(lines_of(out, "zunparamprobe: info"), std::vector<std::string>{"zunparamprobe: info 31: 5"}) << out;
    EXPECT_EQ(lines_of(out, "zunfakehost: "),
              (std::vector<std::string>{"zunfakehost: default newobj_bgcolor 0.2 0.4 0.6 1.",
                                        "zunfakehost: device getlearningcolor -> 5",
                                        "zunfakehost: host colors_changed 2", "zunfakehost: dump done"}))
        << out;
    EXPECT_EQ(out.find("not available in this runtime"), std::string::npos) << out;
    EXPECT_EQ(zun.stop(SIGTERM, std::chrono::seconds(20)), 0);

    const std::string saved = R"(.patcher.boxes[] | select(.box.id == "obj-4") | .box.saved_attribute_attributes.valueof)";
    EXPECT_EQ(jq(saved + " | [.parameter_longname, .parameter_type, .parameter_mmax, .parameter_speedlim]", file),
              R"(["mode",2,3,1])");
    EXPECT_EQ(jq(saved + " | .parameter_enum", file), R"(["a","b","c","d"])");
    EXPECT_EQ(jq(R"(.patcher.boxes[] | select(.box.id == "obj-5") | .box.saved_object_attributes.parameter_enable)"
                 R"( | if type == "array" then .[0] else . end)",
                 file),
              "1");
}

} // namespace
