// The clipboard on a display, against another X client (xclip) on a server
// of the test's own: pictures put there arrive as PNG and decode to the same
// pixels, pictures and texts put here are offered and served (large ones by
// INCR both ways), and a text put next replaces a picture. The selection's
// connection lasts for the process, so each check runs in a fresh start.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/toolkit/clipboard_toolkit_internal.h"
#include "fresh_process.h"
#include "gui_session.h"
#include "jpatcherlib/graphics/images/jgraphics_image.h"
#include "jpatcherlib/graphics/images/jgraphics_surface.h"
#include "jpatcherlib/patcher/data/clipboard.h"
#include "seam_scope.h"

namespace {

using namespace zun_test;

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool tools_present()
{
    return run_tool({"sh", "-c", "command -v xclip && command -v convert && command -v Xvfb"}, "").status == 0;
}

// A shell command on the display while this process serves its selection.
ToolResult served(const std::string &display, const std::string &command)
{
    std::atomic<bool> done{false};
    ToolResult r;
    std::thread t([&] {
        r = run_tool({"sh", "-c", command}, display);
        done = true;
    });
    while (!done)
        clipboard_toolkit_pump(20);
    t.join();
    return r;
}

// Puts a file on the clipboard from xclip, which stays in the background
// serving it (started by the shell, so that it holds none of the harness's pipes).
void xclip_put(const std::string &display, const std::string &type, const std::string &file)
{
    std::string command = "DISPLAY=" + display + " xclip -selection clipboard -t " + type + " -i '" + file +
                          "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

class DisplayClipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!tools_present())
            GTEST_SKIP() << "xclip, ImageMagick or Xvfb is missing (scripts/install-deps.sh installs them)";
    }
};

// The checks with a server of their own, the clipboard object over the display's clipboard.
void with_display(const std::function<void(const std::string &display, t_clipboard *clip)> &checks)
{
    XServer x;
    ASSERT_TRUE(x.started());
    setenv("DISPLAY", x.display().c_str(), 1);
    SeamScope<t_clipboard_seam> scope(clipboard_seam_install, *clipboard_toolkit_answers());
    auto *clip = (t_clipboard *)object_new(gensym("nobox"), gensym("clipboard"));
    checks(x.display(), clip);
    object_free(clip);
}

} // namespace

TEST_F(DisplayClipboard, PicturesFromAnotherClientArriveAsPngWithTheirPixels)
{
    expect_in_fresh_process([] {
        with_display([](const std::string &display, t_clipboard *clip) {
            std::string file = std::string(getenv("HOME")) + "/red.png";
            ASSERT_EQ(run_tool({"convert", "-size", "200x100", "xc:rgb(200,30,60)", "PNG24:" + file}, "").status, 0);
            xclip_put(display, "image/png", file);
            std::string png = read_file(file);
            EXPECT_EQ(clipboard_hasdatatype(clip, CLIPBOARD_TYPE_IMAGE), 1);
            EXPECT_EQ(clipboard_getdatasize(clip, CLIPBOARD_TYPE_IMAGE), (long)png.size());
            t_object *surface = nullptr;
            ASSERT_EQ(clipboard_getimage(clip, &surface), 0);
            t_jrgba c{};
            jgraphics_image_surface_get_pixel((t_jsurface *)surface, 150, 80, &c);
            EXPECT_NEAR(c.red * 255, 200, 0.6);
            EXPECT_NEAR(c.green * 255, 30, 0.6);
            EXPECT_EQ(jgraphics_image_surface_get_width((t_jsurface *)surface), 200);
            jgraphics_surface_destroy((t_jsurface *)surface);

            // Ours now: offered as image/png, served whole.
            EXPECT_EQ(clipboard_setdata(clip, (long)png.size(), CLIPBOARD_TYPE_IMAGE, png.data()), 0);
            ToolResult targets = served(display, "xclip -selection clipboard -o -t TARGETS");
            EXPECT_NE(targets.out.find("image/png"), std::string::npos) << targets.out;
            EXPECT_EQ(targets.out.find("UTF8_STRING"), std::string::npos) << "no text to offer";
            ToolResult id = served(display, "xclip -selection clipboard -o -t image/png | identify -");
            EXPECT_NE(id.out.find("PNG 200x100"), std::string::npos) << id.out;

            // A text put next replaces it.
            std::string text = "Grüße from the clipboard";
            EXPECT_EQ(clipboard_setdata(clip, (long)text.size(), CLIPBOARD_TYPE_TEXT, text.data()), 0);
            targets = served(display, "xclip -selection clipboard -o -t TARGETS");
            EXPECT_EQ(targets.out.find("image/png"), std::string::npos) << targets.out;
            EXPECT_NE(targets.out.find("text/plain;charset=utf-8"), std::string::npos) << targets.out;
            EXPECT_EQ(served(display, "xclip -selection clipboard -o -t UTF8_STRING").out, text);
            EXPECT_EQ(served(display, "xclip -selection clipboard -o -t STRING | iconv -f latin1 -t utf-8").out, text);
        });
    });
}

TEST_F(DisplayClipboard, LargePicturesCrossByIncrBothWays)
{
    expect_in_fresh_process([] {
        with_display([](const std::string &display, t_clipboard *clip) {
            std::string home = getenv("HOME");
            std::string file = home + "/noise.png", back = home + "/back.png";
            ASSERT_EQ(run_tool({"convert", "-size", "850x850", "xc:", "+noise", "Random", "PNG24:" + file}, "").status,
                      0);
            std::string png = read_file(file);
            ASSERT_GT(png.size(), 2u << 20) << "large enough to need INCR";
            xclip_put(display, "image/png", file);
            t_handle h = sysmem_newhandle(0);
            ASSERT_EQ(clipboard_getdata(clip, h, CLIPBOARD_TYPE_IMAGE), 0);
            EXPECT_EQ(sysmem_handlesize(h) >= (long)png.size() ? std::string(*h, png.size()) : std::string(), png)
                << "read by INCR";
            sysmem_freehandle(h);

            ASSERT_EQ(clipboard_setdata(clip, (long)png.size(), CLIPBOARD_TYPE_IMAGE, png.data()), 0);
            ToolResult r = served(display, "xclip -selection clipboard -o -t image/png > '" + back + "'");
            EXPECT_EQ(r.status, 0) << r.out;
            EXPECT_EQ(read_file(back), png) << "served by INCR";
        });
    });
}

TEST_F(DisplayClipboard, AnOwnerThatNeverAnswersCostsAReadAtMostASecond)
{
    expect_in_fresh_process([] {
        with_display([](const std::string &display, t_clipboard *clip) {
            std::string file = std::string(getenv("HOME")) + "/stalled-owner.txt";
            std::ofstream(file) << "never served";
            xclip_put(display, "UTF8_STRING", file);
            // The owner stops before it answers anyone ("[x]" keeps the shell
            // that runs pkill, whose command line holds the pattern, out of it).
            std::string pattern = "'[x]clip -selection clipboard -t UTF8_STRING -i " + file + "'";
            ASSERT_EQ(std::system(("pkill -STOP -f " + pattern).c_str()), 0);
            auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(clipboard_hasdatatype(clip, CLIPBOARD_TYPE_TEXT), 0);
            auto took = std::chrono::steady_clock::now() - start;
            EXPECT_GE(took, std::chrono::milliseconds(900));
            EXPECT_LT(took, std::chrono::milliseconds(2000));
            std::system(("pkill -KILL -f " + pattern).c_str());
        });
    });
}
