// Classes and objects of the video extension's stand-in: a class made,
// filled and found by name, its raw methods and offset attributes (whose
// flags word is kept and means nothing to the runtime's attributes), named
// matrices, and the report of a failed frame.
#include "ruvola/ruv_object.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "console_capture.h"
#include "ruvola_fixture.h"

using namespace ruvola_testing;

namespace {

struct Thing {
    t_ruv_object ob;
    t_atom_long count;
    float gain;
};

void *s_thing_class = nullptr;

void *thing_new()
{
    auto *x = static_cast<Thing *>(ruv_object_alloc(s_thing_class));
    if (x) {
        x->count = 3;
        x->gain = 0.5f;
    }
    return x;
}

t_ruv_err thing_twice(Thing *x, long n) { return x->count * n; }

void *thing_class()
{
    if (!s_thing_class) {
        void *c = ruv_class_new("zunruvthing", reinterpret_cast<method>(thing_new), nullptr, sizeof(Thing), 0);
        ruv_class_addmethod(c, reinterpret_cast<method>(thing_twice), "twice", ATOMTYPE_CANT, 0);
        const long flags = 0x08040000;   // the runtime would read these as accessor kinds
        ruv_class_addattr(c, ruv_object_new(_ruv_sym_ruv_attr_offset, "count", _ruv_sym_long, flags, (method) nullptr,
                                            (method) nullptr, long(offsetof(Thing, count))));
        ruv_class_addattr(c, ruv_object_new(_ruv_sym_ruv_attr_offset, "gain", _ruv_sym_float32, flags,
                                            (method) nullptr, (method) nullptr, long(offsetof(Thing, gain))));
        ruv_class_register(c);
        s_thing_class = c;
    }
    return s_thing_class;
}

using VideoClasses = BoundRuntime;

} // namespace

TEST_F(VideoClasses, AClassIsFoundByNameAndItsObjectsAnswerRawMessagesAndAttributes)
{
    void *c = thing_class();
    EXPECT_EQ(ruv_class_findbyname(gensym("zunruvthing")), c);
    EXPECT_EQ(ruv_class_findbyname(gensym("zunruvnothing")), nullptr);
    auto *x = static_cast<Thing *>(ruv_object_new(gensym("zunruvthing")));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(t_ptr_int(ruv_object_method(x, gensym("twice"), (void *)7)), 21);
    // The attributes read and write their fields directly, whatever the flags word says.
    t_object *o = &x->ob;
    EXPECT_EQ(object_attr_getlong(o, gensym("count")), 3);
    EXPECT_EQ(object_attr_setlong(o, gensym("count"), 12), 0);
    EXPECT_EQ(x->count, 12);
    EXPECT_EQ(object_attr_setfloat(o, gensym("gain"), 0.25f), 0);
    EXPECT_EQ(x->gain, 0.25f);
    EXPECT_EQ(ruv_attr_getflags(object_attr_get(o, gensym("count"))), 0x08040000);
    ruv_object_free(x);
}

TEST_F(VideoClasses, MatricesAreFoundByTheNameTheyAreRegisteredUnder)
{
    Matrix m({2, 2});
    t_symbol *name = ruv_object_register(m, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(ruv_object_findregistered(name), m.get());
    {
        Matrix brief({1, 1});
        EXPECT_EQ(ruv_object_register(brief, gensym("zunruvnamed")), gensym("zunruvnamed"));
        EXPECT_EQ(ruv_object_findregistered(gensym("zunruvnamed")), brief.get());
    }
    EXPECT_EQ(ruv_object_findregistered(gensym("zunruvnamed")), nullptr);   // freeing a matrix ends its name
    EXPECT_EQ(ruv_object_unregister(m), 0);
    EXPECT_EQ(ruv_object_findregistered(name), nullptr);
}

TEST_F(VideoClasses, AFailedFramesCodeIsPostedWithItsCharacters)
{
    t_object *x = catcher_new();
    ConsoleCapture cap;
    ruv_error_code(x, 0x494E5650);
    ruv_error_code(x, 0x45524F52);
    ruv_error_code(x, 0x00000007);
    EXPECT_EQ(cap.texts(1), (std::vector<std::string>{"error 0x494E5650 (INVP)", "error 0x45524F52 (EROR)",
                                                      "error 0x00000007 (....)"}));
    object_free(x);
}
