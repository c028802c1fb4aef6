// The box "vtr.jpentag30" loaded from the externals folder: its hints, its
// creation arguments and posts, attribute messages answered from the dump
// outlet, and frames through its inlets: overlays of another plane count
// adapted, the drawn frame out of outlet 0 as a named matrix, and nothing
// out of it (nor of the silent information outlet) when a frame fails.
#include <gtest/gtest.h>

#include <cstring>

#include "console_capture.h"
#include "jpatcherlib/patcher/box/jbox.h"
#include "jpatcherlib/patcher/jpatcher_names.h"
#include "video_fixture.h"

using namespace video_testing;

namespace {

constexpr long k_post = 0, k_error = 1;

using VideoBox = Bundle;

// A patcher holding one box with that text; box() is its object.
class OneBox {
public:
    // The box is created while the patcher loads, so its creation posts appear only in a capture
    // that was started earlier.
    explicit OneBox(const std::string &text) : m_patcher(patcher_json({newobj_json("obj-1", text)})) {}
    t_object *box() const
    {
        // Looked up on each call, and null if the patcher holds no such box or the box has no
        // object.
        t_jbox *b = jpatcher_getboxfromid(m_patcher, gensym("obj-1"));
        return b ? jbox_getobject(b) : nullptr;
    }
    // Lets a test free the box early and look at what it posts while going away.
    void free() { m_patcher.free(); }

private:
    Patcher m_patcher;
};

// A catcher connected to an outlet of the box, freed with it.
class Listening {
public:
    // Catchers write to the one list behind caught(), so a message from any outlet listened to
    // counts there. Declare a Listening after its box: locals are destroyed in reverse order, so
    // the catcher then goes first.
    Listening(t_object *box, long outlet) : m_catcher(catcher_new())
    {
        // An EXPECT, since GoogleTest's ASSERT macros return from the function and cannot be used
        // in a constructor.
        EXPECT_EQ(outlet_add(outlet_nth(box, outlet), m_catcher), 0);
    }
    ~Listening() { object_free(m_catcher); }
    // A copy would free the same catcher twice.
    Listening(const Listening &) = delete;
    Listening &operator=(const Listening &) = delete;

private:
    t_object *m_catcher;
};

void send(t_object *box, long inlet, const char *message, std::vector<t_atom> args = {})
{
    // The leftmost inlet is the box itself; the others are objects of their own that have to be
    // fetched by index.
    t_object *to = inlet == 0 ? box : static_cast<t_object *>(inlet_nth(box, inlet));
    typedmess(to, gensym(message), long(args.size()), args.data());
}

t_atom symbol_atom(t_symbol *s)
{
    t_atom a;
    atom_setsym(&a, s);
    return a;
}

t_atom float_atom(float f)
{
    t_atom a;
    atom_setfloat(&a, f);
    return a;
}

// Sends a matrix into an inlet of the box by its registered name.
void send_matrix(t_object *box, long inlet, const Matrix &m)
{
    t_symbol *name = nullptr, *space = nullptr;
    // A matrix that has no name yet is registered under a generated one, because the message can
    // only carry a name.
    if (object_findregisteredbyptr(&space, &name, m.get()) != 0)
        name = ruv_object_register(m.get(), nullptr);
    send(box, inlet, "ruv_matrix", {symbol_atom(name)});
}

} // namespace

TEST_F(VideoBox, ItsHintsNameEveryInletAndOutlet)
{
    OneBox one("vtr.jpentag30");
    ASSERT_NE(one.box(), nullptr);
    struct Case {
        long kind, index;
        const char *text;
    };
    // Kind 1 asks about inlets and kind 2 about outlets. Indexes outside the range must give an
    // empty text.
    const Case cases[] = {
        {1, 0, "Input video signal"},
        {1, 1, "Overlay for tag_identifier1"},
        {1, 30, "Overlay for tag_identifier30"},
        {1, -1, ""},
        {2, 0, "Output video signal."},
        {2, 1, "PTG-5 marker detection information"},
        {2, 2, "dumpout"},
        {2, 3, ""},
        {2, -1, ""},
    };
    for (const Case &c : cases) {
        char text[512];
        // Leftover text shows whether the box really writes the empty hint or just leaves the
        // buffer alone.
        std::strcpy(text, "stale");
        object_method(one.box(), gensym("assist"), nullptr, (void *)(t_ptr_int)c.kind, (void *)(t_ptr_int)c.index, text);
        EXPECT_STREQ(text, c.text) << c.kind << " " << c.index;
    }
    // One inlet for the frame and 30 for the overlays.
    EXPECT_EQ(inlet_count(one.box()), 31);
    EXPECT_EQ(outlet_count(one.box()), 3);
}

TEST_F(VideoBox, ABoxStartsWithItsAttributeArguments)
{
    ConsoleCapture cap;
    // The unknown attribute stands before livevideo, so the test also shows that an error does not
    // stop the arguments after it.
    OneBox one("vtr.jpentag30 @tagid1 12 @xscaling2 0.5 @nonesuch 3 @livevideo 0");
    ASSERT_NE(one.box(), nullptr);
    // The attributes are held by the video object inside the box, so they are read there.
    auto *video = static_cast<t_object *>(zun_ruv_obex_ruvob_get(one.box()));
    EXPECT_EQ(object_attr_getlong(video, gensym("tagid1")), 12);
    // 0.5 has an exact float form, so plain equality is enough.
    EXPECT_EQ(object_attr_getfloat(video, gensym("xscaling2")), 0.5f);
    EXPECT_EQ(object_attr_getlong(video, gensym("livevideo")), 0);
    EXPECT_EQ(object_attr_getlong(video, gensym("tagid2")), -1);
    EXPECT_TRUE(cap.contains(k_post, "vtr.jpentag30: build 15.1.30")) << cap.last_text();
    EXPECT_TRUE(cap.contains(k_post, "vtr.jpentag30: new object."));
    EXPECT_TRUE(cap.contains(k_error, "\"nonesuch\" is not a valid attribute argument")) << cap.last_text();
    // Freed by hand so that the closing post can be checked while the test is still running.
    one.free();
    EXPECT_TRUE(cap.contains(k_post, "vtr.jpentag30: terminating"));
}

TEST_F(VideoBox, AttributeMessagesAreAnsweredFromTheDumpOutlet)
{
    OneBox one("vtr.jpentag30 @tagid1 12");
    Listening dump(one.box(), 2);
    // The list is shared between tests and may hold earlier messages.
    caught().clear();
    send(one.box(), 0, "gettagid1");
    send(one.box(), 5, "xoffset3", {float_atom(0.25f)});   // any inlet takes them
    send(one.box(), 0, "getxoffset3");
    send(one.box(), 0, "getchroma_a");
    // Four messages give three answers: setting a value is silent, only the get messages reply.
    EXPECT_EQ(caught(), (std::vector<std::string>{"tagid1 12", "xoffset3 0.25", "chroma_a 255"}));
    ConsoleCapture cap;
    send(one.box(), 0, "getnonesuch");
    send(one.box(), 0, "tagid2");
    EXPECT_EQ(cap.texts(k_error), (std::vector<std::string>{"doesn't understand \"getnonesuch\"", "tagid2: no value"}));
}

TEST_F(VideoBox, FramesComeInThroughItsInletsAndGoOutDrawn)
{
    // Uses the first and the last overlay inlet, to catch an index that is off by one at either
    // end.
    OneBox one("vtr.jpentag30 @tagid1 3 @tagid30 7");
    Listening out(one.box(), 0), info(one.box(), 1);
    // Overlay 1 in three planes (red, green, blue): it arrives with an opaque alpha.
    Matrix overlay({8, 8}, 3), last({6, 6});
    overlay.fill(std::vector<unsigned char>(8 * 8 * 3, 0));
    // With three planes per pixel, byte 3 * p + 1 is the green of pixel p.
    for (int p = 0; p < 64; ++p)
        overlay.data()[3 * p + 1] = 255;
    load(last, marker_frames::plain(6, 6, {255, 0, 0, 255}));
    Matrix frame({1, 1});
    load(frame, two_markers());
    ConsoleCapture cap;
    caught().clear();
    // The overlays go in first, because the frame in inlet 0 is what makes the box calculate and
    // send its output.
    send_matrix(one.box(), 1, overlay);
    send_matrix(one.box(), 30, last);
    send_matrix(one.box(), 0, frame);
    // The changed output size is expected on a first frame, and it must be the only error.
    EXPECT_TRUE(cap.texts(k_error) == std::vector<std::string>{"vtr.jpentag30: output image dimensions changed."})
        << cap.last_text();
    ASSERT_EQ(caught().size(), 1u) << "one message, out of outlet 0 only";
    ASSERT_EQ(caught()[0].rfind("ruv_matrix ", 0), 0u) << caught()[0];
    // The 11 characters skipped are "ruv_matrix " with its space; the rest is the registered name
    // of the output matrix.
    void *drawn = ruv_object_findregistered(gensym(caught()[0].substr(11).c_str()));
    ASSERT_NE(drawn, nullptr);
    t_ruv_matrix_info i = info_of(drawn);
    ASSERT_EQ(i.dim[0], 200);
    // Rows are taken as 200 pixels of 4 bytes with no padding between them.
    auto pixel = [&](int x, int y) {
        const unsigned char *p = data_of(drawn) + (size_t(y) * 200 + size_t(x)) * 4;
        return Pixel{p[0], p[1], p[2], p[3]};
    };
    // Alpha is 255 although the overlay had no alpha plane: the inlet added it.
    EXPECT_EQ(pixel(55, 75), (Pixel{255, 0, 255, 0}));
    EXPECT_EQ(pixel(145, 75), (Pixel{255, 0, 0, 255}));
    auto *video = static_cast<t_object *>(zun_ruv_obex_ruvob_get(one.box()));
    EXPECT_EQ(object_attr_getlong(video, gensym("is_found30")), 1);

    // An overlay of three dimensions fails the next frame: nothing goes out.
    Matrix cube({4, 4, 2});
    // Inlet 2 feeds overlay 2, which has no tagid; the input check still covers it.
    send_matrix(one.box(), 2, cube);
    ConsoleCapture failing;
    send_matrix(one.box(), 0, frame);
    // Still the one message from the good frame.
    EXPECT_EQ(caught().size(), 1u);
    EXPECT_EQ(failing.texts(k_error),
              (std::vector<std::string>{"vtr.jpentag30: the dimensions of the input matrices are not the same.",
                                        "error 0x4D53444D (MSDM)"}));
}

TEST_F(VideoBox, AMatrixItCannotFindIsReported)
{
    OneBox one("vtr.jpentag30");
    Listening out(one.box(), 0);
    caught().clear();
    ConsoleCapture cap;
    send(one.box(), 0, "ruv_matrix", {symbol_atom(gensym("zunruvnosuchmatrix"))});
    EXPECT_TRUE(cap.contains(k_error, "ruv_matrix: no matrix named zunruvnosuchmatrix")) << cap.last_text();
    // A failed lookup must not send the previous or an empty output.
    EXPECT_TRUE(caught().empty());
}
