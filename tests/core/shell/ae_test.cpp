// The open, print and quit requests: files opened in order up to the first
// that fails (with the reply's error), one internal error per file printed,
// a refused quit answered as cancelled, and requests nobody handles.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/kernel/base/post.h"
#include "core/files/paths/fileref.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/ae.h"
#include "core/shell/quit.h"
#include "core/shell/shell_seams.h"
#include "console_capture.h"
#include "test_folder.h"

namespace {

std::vector<std::string> g_opened;

// Stands in for the real opener. The name is recorded before the answer is given, so a file that
// fails still appears in g_opened. Zero means failure, and "b.txt" alone gets it.
long fake_dropload(const char *name, short)
{
    g_opened.push_back(name);
    return std::string(name) != "b.txt";
}

// What jwind_closeall answers: -1 refuses the quit, 0 lets it go ahead.
long g_closeall_answer = 0;

long jwind_closeall(long)
{
    return g_closeall_answer;
}

// Gives each test three real files in a fixed order, the recording opener in place of the real
// one, and an empty reply.
class AeTest : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        previous_ = seam_dropload_set(fake_dropload);
        g_opened.clear();
        for (const char *name : {"a.txt", "b.txt", "c.txt"}) {
            std::string full = root + "/" + name;
            std::ofstream(full) << "x";
            t_fsref ref;
            ASSERT_EQ(fsref_frompath(&ref, full.c_str()), 0);
            files_.push_back(ref);
        }
    }
    // The opener and the quit flag outlive the fixture object. Without this, a later test would
    // inherit the fake opener, or a g_zun_quit left at 1 by the quit test.
    void TearDown() override
    {
        seam_dropload_set(previous_);
        ae_reply_clear(&reply_);
        g_zun_quit = 0;
    }
    // Sends all three files with every request, also with those that have no use for them, such as
    // quit. The reply is kept in reply_ for the test to inspect.
    short dispatch(uint32_t id)
    {
        t_ae_event e = {id, (long)files_.size(), files_.data()};
        return ae_dispatch(&e, &reply_, 0);
    }
    // The parameter's data is a handle, hence the double dereference. The length comes from the
    // handle's size, so the text needs no terminator. A missing parameter gives "(none)", which
    // differs from an empty text.
    std::string text(uint32_t keyword)
    {
        const t_ae_param *p = ae_reply_find(&reply_, keyword);
        return p ? std::string(*p->p_data, sysmem_handlesize(p->p_data)) : "(none)";
    }
    t_dropload previous_ = nullptr;
    std::vector<t_fsref> files_;
    t_ae_reply reply_ = {};
};

TEST_F(AeTest, OpenDocumentsStopsAtTheFirstFileThatCannotBeOpened)
{
    EXPECT_EQ(dispatch(AE_OPENDOCUMENTS), -1);
    // "b.txt" was tried and failed, and "c.txt" after it was never passed to the opener.
    EXPECT_EQ(g_opened, (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(text(AE_KEY_ERRORTEXT), "b.txt: error opening file");
    const t_ae_param *errn = ae_reply_find(&reply_, AE_KEY_ERRORNUMBER);
    ASSERT_NE(errn, nullptr);
    // The error number is stored in the reply as a short, so it must be read back at that width.
    EXPECT_EQ(*(short *)*errn->p_data, -1);
}

TEST_F(AeTest, PrintDocumentsPostsOneInternalErrorPerFile)
{
    ConsoleCapture console;
    EXPECT_EQ(dispatch(AE_PRINTDOCUMENTS), 0);
    EXPECT_EQ(console.count(POST_KIND_BUG), 3u);
    EXPECT_TRUE(console.contains(POST_KIND_BUG, "ae_printfs: jpatcher has to print"));
    EXPECT_TRUE(g_opened.empty());
}

TEST_F(AeTest, ARefusedQuitIsAnsweredAsCancelled)
{
    // The quit request asks through the "closeall" method of the class named "jwind", so a bare
    // class with that one method is enough to steer the answer.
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
    // A known request without files has an error of its own, distinct from the one for an unknown
    // request.
    t_ae_event nofiles = {AE_OPENDOCUMENTS, 0, nullptr};
    EXPECT_EQ(ae_dispatch(&nofiles, &reply_, 0), AE_ERR_NODIRECTOBJECT);
    EXPECT_TRUE(g_opened.empty());
}

} // namespace
