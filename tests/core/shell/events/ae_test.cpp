// The open, print and quit requests: files opened in order up to the first
// that fails (with the reply's error), one internal error per file printed,
// a refused quit answered as cancelled, and requests nobody handles.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/kernel/base/post.h"
#include "core/files/paths/fileref.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/events/ae.h"
#include "core/shell/quit.h"
#include "console_capture.h"
#include "patcher_fixtures.h"
#include "relay_class.h"
#include "test_folder.h"

namespace {

// The fixture writes three files and passes them, in the same order, to ae_dispatch along with the
// request id a test picks. A test then reads the returned error, the parameters left in reply_,
// and the side effects recorded by the console capture and the relay log. The quit test also
// steers g_closeall_answer, which its own "closeall" method returns.
long g_closeall_answer = 0;

long jwind_closeall(long)
{
    return g_closeall_answer;
}

class AeTest : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        relay_class();
        // The log outlives a test, so lines left by an earlier one would break the exact
        // comparisons below.
        relay_log().clear();
        // Two patchers whose relays log their load-bang pass, and between
        // them a file of a kind no reader takes.
        const std::pair<const char *, std::string> files[] = {
            {"a.zunpat", R"({"patcher": )" + patcher_json({newobj_json("obj-1", "zunrelay a")}) + "}"},
            {"b.zunnoreader", std::string("\0\x01\xfe\xff", 4)},
            {"c.zunpat", R"({"patcher": )" + patcher_json({newobj_json("obj-1", "zunrelay c")}) + "}"},
        };
        // The middle file's length is given as 4 because its first byte is zero; taken as a plain
        // C string it would be empty.
        for (const auto &[name, text] : files) {
            std::string full = root + "/" + name;
            // The temporary stream closes at the end of this statement, so the contents are on
            // disk before fsref_frompath looks for the file.
            std::ofstream(full) << text;
            t_fsref ref;
            ASSERT_EQ(fsref_frompath(&ref, full.c_str()), 0);
            files_.push_back(ref);
        }
    }
    void TearDown() override
    {
        // The reply's values sit in handles and have to be released; the quit flag is global and
        // would otherwise stay 1 for later tests.
        ae_reply_clear(&reply_);
        g_zun_quit = 0;
    }
    short dispatch(uint32_t id)
    {
        // The event borrows the storage of files_ for the length of the call. All three files go
        // with any id, even quit.
        t_ae_event e = {id, (long)files_.size(), files_.data()};
        return ae_dispatch(&e, &reply_, 0);
    }
    std::string text(uint32_t keyword)
    {
        const t_ae_param *p = ae_reply_find(&reply_, keyword);
        // The handle's size gives the length, so the value need not end in a zero byte.
        return p ? std::string(*p->p_data, sysmem_handlesize(p->p_data)) : "(none)";
    }
    std::vector<t_fsref> files_;
    t_ae_reply reply_ = {};
};

TEST_F(AeTest, OpenDocumentsStopsAtTheFirstFileThatCannotBeOpened)
{
    ConsoleCapture console;
    EXPECT_EQ(dispatch(AE_OPENDOCUMENTS), -1);
    // File a ran its load-bang, b failed, and c was not reached, or "c loadbang 1" would follow.
    EXPECT_EQ(relay_log(), (std::vector<std::string>{"a loadbang 1"}));
    EXPECT_EQ(text(AE_KEY_ERRORTEXT), "b.zunnoreader: error opening file");
    EXPECT_TRUE(console.contains(1, root + "/b.zunnoreader: can't open: no reader for this kind of file"));
    const t_ae_param *errn = ae_reply_find(&reply_, AE_KEY_ERRORNUMBER);
    ASSERT_NE(errn, nullptr);
    EXPECT_EQ(*(short *)*errn->p_data, -1);
}

TEST_F(AeTest, PrintDocumentsPostsOneInternalErrorPerFile)
{
    ConsoleCapture console;
    EXPECT_EQ(dispatch(AE_PRINTDOCUMENTS), 0);
    EXPECT_EQ(console.count(POST_KIND_BUG), 3u);
    EXPECT_TRUE(console.contains(POST_KIND_BUG, "ae_printfs: jpatcher has to print"));
    EXPECT_TRUE(relay_log().empty());
}

TEST_F(AeTest, ARefusedQuitIsAnsweredAsCancelled)
{
    // Quitting asks this class's "closeall": -1 becomes AE_ERR_USERCANCELED, while 0 lets the quit
    // go on and set g_zun_quit.
    t_class *k = class_new("jwind", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(k, (method)jwind_closeall, "closeall", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), k);
    g_closeall_answer = -1;
    EXPECT_EQ(dispatch(AE_QUIT), AE_ERR_USERCANCELED);
    g_closeall_answer = 0;
    EXPECT_EQ(dispatch(AE_QUIT), 0);
    EXPECT_EQ(g_zun_quit, 1);
}

TEST_F(AeTest, OpenApplicationDoesNothingAndUnknownRequestsAreNotHandled)
{
    EXPECT_EQ(dispatch(AE_OPENAPPLICATION), 0);
    EXPECT_EQ(dispatch(0x77686174), AE_ERR_NOTHANDLED);   // 'what'
    // An empty file list has its own error, distinct from the -1 of a file that fails to open.
    t_ae_event nofiles = {AE_OPENDOCUMENTS, 0, nullptr};
    EXPECT_EQ(ae_dispatch(&nofiles, &reply_, 0), AE_ERR_NODIRECTOBJECT);
    EXPECT_TRUE(relay_log().empty());
}

} // namespace
