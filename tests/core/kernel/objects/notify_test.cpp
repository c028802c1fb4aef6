// Attachment and notification: who hears what, how often, and that nothing
// is told after it was freed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_capture.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/notify.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"

namespace {

// Drives the attach, notify, detach and free calls on small listener objects and checks which
// deliveries result. A listener's notify method appends its arguments to one global list, and the
// tests read that list back by size, by index or as a count per receiver and message. The fixture
// empties the list before each test, whereas the classes are built once and shared. Tests that
// register by name each use different names, so they do not meet in the registry.
struct Heard {
    void *receiver;
    t_symbol *name;
    t_symbol *msg;
    void *sender;
    void *data;
};

// Entries keep raw addresses, some of objects freed since. They may be compared with a pointer but
// not dereferenced.
std::vector<Heard> g_heard;

// The object header comes first, so a t_object pointer and a t_listener pointer to the same object
// can be cast to each other.
struct t_listener {
    t_object ob;
    // Slot for the object's extension; make_class tells the class its offset.
    void *obex;
    // Only the reentrancy test sets this. The other tests depend on it being null in a newly
    // allocated object.
    t_object *free_on_notify;   // freed by this listener when it hears anything
};

void *listener_notify(t_listener *x, t_symbol *name, t_symbol *msg, void *sender, void *data)
{
    // Recorded before any free below, so this delivery is in the list ahead of those the free may
    // cause.
    g_heard.push_back({x, name, msg, sender, data});
    if (t_object *victim = x->free_on_notify) {
        // Cleared before the free, so a nested notification to this listener cannot free the same
        // victim twice.
        x->free_on_notify = nullptr;
        object_free(victim);
    }
    return nullptr;
}

// The extension offset and the notify method are in place before the class is registered. All
// classes made here share the t_listener layout, whether or not they have a notify method.
t_class *make_class(const char *name, bool with_notify, long flags)
{
    t_class *c = class_new(name, nullptr, nullptr, sizeof(t_listener), nullptr, 0);
    class_obexoffset_set(c, offsetof(t_listener, obex));
    if (with_notify)
        class_addmethod(c, as_method(listener_notify), "notify", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    // Or-ed in, so flags the class already carries are kept.
    c->c_flags |= flags;
    return c;
}

t_object *new_listener()
{
    // A function-local static builds and registers the class on the first call only; later calls
    // just allocate.
    static t_class *c = make_class("notifytest_listener", true, 0);
    return (t_object *)object_alloc(c);
}

// Same layout as a listener but no notify method, for checking that such a client is passed over.
t_object *new_mute()
{
    static t_class *c = make_class("notifytest_mute", false, 0);
    return (t_object *)object_alloc(c);
}

// Has a notify method like a listener, and its class is also flagged as a box class.
t_object *new_boxed()
{
    static t_class *c = make_class("notifytest_boxed", true, CLASS_FLAG_BOX);
    return (t_object *)object_alloc(c);
}

size_t heard_by(void *receiver, const char *msg)
{
    size_t n = 0;
    // gensym gives one pointer per distinct string, so comparing pointers compares names. Each
    // match adds 1: with "free" recorded once for a and once for b, heard_by(a, "free") is 1.
    for (const Heard &h : g_heard)
        n += h.receiver == receiver && h.msg == gensym(msg);
    return n;
}

class Notify : public ::testing::Test {
protected:
    void SetUp() override { g_heard.clear(); }
};

} // namespace

TEST_F(Notify, ClientHearsEachNotificationOnceEvenWhenAttachedTwice)
{
    t_object *model = new_listener();
    t_object *client = new_listener();
    object_register(nullptr, gensym("nt_model"), model);
    EXPECT_EQ(object_attach(nullptr, gensym("nt_model"), client), model);
    // The second attach succeeds too but adds no second entry: one notification below gives one
    // delivery, and one detach is enough to clear the flag.
    EXPECT_EQ(object_attach(nullptr, gensym("nt_model"), client), model);
    EXPECT_EQ(object_attach(nullptr, gensym("nt_nobody"), client), nullptr);
    EXPECT_TRUE(object_obex_flags_get(model) & OBEX_FLAG_HAS_CLIENTS);

    int data = 0;
    EXPECT_EQ(object_notify(model, gensym("changed"), &data), ERR_NONE);
    ASSERT_EQ(g_heard.size(), 1u);   // the model is not self-attached
    EXPECT_EQ(g_heard[0].receiver, client);
    EXPECT_EQ(g_heard[0].name, gensym("nt_model"));
    EXPECT_EQ(g_heard[0].msg, gensym("changed"));
    EXPECT_EQ(g_heard[0].sender, model);
    EXPECT_EQ(g_heard[0].data, &data);

    // One detach removes the single entry.
    EXPECT_EQ(object_detach(nullptr, gensym("nt_model"), client), ERR_NONE);
    EXPECT_FALSE(object_obex_flags_get(model) & OBEX_FLAG_HAS_CLIENTS);
    object_notify(model, gensym("changed"), nullptr);
    // The list is not emptied in between, so a size still at 1 means the second notification
    // reached nobody.
    EXPECT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(object_detach(nullptr, gensym("nt_nobody"), client), ERR_GENERIC);
    object_free(model);
    object_free(client);
}

TEST_F(Notify, ClientsHearFreeExactlyOnce)
{
    t_object *model = new_listener();
    t_object *a = new_listener();
    t_object *b = new_listener();
    object_register(nullptr, gensym("nt_freed"), model);
    object_attach(nullptr, gensym("nt_freed"), a);
    object_attach(nullptr, gensym("nt_freed"), b);
    object_free(model);
    EXPECT_FALSE(object_isalive(model));
    EXPECT_EQ(heard_by(a, "free"), 1u);
    EXPECT_EQ(heard_by(b, "free"), 1u);
    // Two entries in all, so the model was not told of its own free.
    EXPECT_EQ(g_heard.size(), 2u);
    for (const Heard &h : g_heard) {
        EXPECT_EQ(h.sender, model);
        EXPECT_EQ(h.name, gensym("nt_freed"));
    }

    // The same holds when the whole name space goes.
    g_heard.clear();
    t_object *other = new_listener();
    object_register(gensym("nt_space"), gensym("nt_other"), other);
    object_attach(gensym("nt_space"), gensym("nt_other"), a);
    // Deleting the name space tells the client "free" but leaves the object itself allocated,
    // which is why other is still freed below.
    reg_object_namespace_delete(gensym("nt_space"));
    EXPECT_EQ(heard_by(a, "free"), 1u);
    EXPECT_EQ(g_heard.size(), 1u);
    object_free(other);
    object_free(a);
    object_free(b);
}

TEST_F(Notify, FreedClientIsNeverCalledAgain)
{
    t_object *model = new_listener();
    object_register(nullptr, gensym("nt_clients"), model);
    t_object *gone = new_listener();
    t_object *stays = new_listener();
    object_attach(nullptr, gensym("nt_clients"), gone);
    object_attach(nullptr, gensym("nt_clients"), stays);
    // Freed without a detach first, so freeing has to remove the client's entry by itself.
    object_free(gone);

    // New objects may take the freed client's memory; none was attached.
    std::vector<t_object *> fresh;
    // Eight objects of the same class make reuse of the address likely. If a stale entry remained,
    // the new occupant would show up as a second delivery.
    for (int i = 0; i < 8; i++)
        fresh.push_back(new_listener());
    object_notify(model, gensym("changed"), nullptr);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].receiver, stays);

    // The last client going clears the model's has-clients flag.
    object_free(stays);
    EXPECT_FALSE(object_obex_flags_get(model) & OBEX_FLAG_HAS_CLIENTS);
    for (t_object *x : fresh)
        object_free(x);
    object_free(model);
}

TEST_F(Notify, ClientFreedByAnotherClientDuringNotificationIsSkipped)
{
    t_object *model = new_listener();
    object_register(nullptr, gensym("nt_reentrant"), model);
    t_object *first = new_listener();
    t_object *second = new_listener();
    object_attach(nullptr, gensym("nt_reentrant"), first);
    object_attach(nullptr, gensym("nt_reentrant"), second);
    // Whichever is told first frees the other.
    ((t_listener *)first)->free_on_notify = second;
    ((t_listener *)second)->free_on_notify = first;
    // Delivery order is not assumed, as each client points at the other. If first is told, it
    // frees second, which must then be skipped, leaving one entry.
    object_notify(model, gensym("changed"), nullptr);
    EXPECT_EQ(g_heard.size(), 1u);
    EXPECT_NE(object_isalive(first), object_isalive(second));
    // The survivor cleared its own victim pointer when it was told, so nothing is freed twice from
    // here on.
    object_free(object_isalive(first) ? first : second);
    object_free(model);
}

TEST_F(Notify, SelfAttachmentDeliversOwnNotifications)
{
    t_object *model = new_listener();
    object_register(nullptr, gensym("nt_self"), model);
    EXPECT_EQ(object_attach(nullptr, gensym("nt_self"), model), model);
    // Attaching an object to itself shows up as this flag on the object.
    EXPECT_TRUE(object_obex_flags_get(model) & OBEX_FLAG_AUTOSTIMULATE);
    object_notify(model, gensym("changed"), nullptr);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].receiver, model);
    EXPECT_EQ(g_heard[0].name, gensym("nt_self"));
    EXPECT_EQ(g_heard[0].sender, model);

    EXPECT_EQ(object_detach(nullptr, gensym("nt_self"), model), ERR_NONE);
    object_notify(model, gensym("changed"), nullptr);
    EXPECT_EQ(g_heard.size(), 1u);
    object_free(model);
}

TEST_F(Notify, FreeReachesAnUnregisteredSelfAttachedObjectOnce)
{
    t_object *x = new_listener();
    // The flag alone is enough: without a registered name, the object still hears its own free.
    object_obex_autostimulate_set(x, 1);
    object_free(x);
    // x is freed by now and serves only as an address to compare.
    EXPECT_EQ(heard_by(x, "free"), 1u);
    EXPECT_EQ(g_heard.size(), 1u);
}

TEST_F(Notify, UnregisteredBoxObjectReachesOnlyItsBox)
{
    t_object *box = new_listener();
    object_obex_autostimulate_set(box, 1);   // boxes hear their own notifications
    t_object *x = new_boxed();
    t_object *bystander = new_listener();
    // "#B" is the key under which an object's box is found. Storing it does not pass ownership, so
    // the box is freed separately.
    object_obex_store(x, gensym("#B"), box);

    object_notify(x, gensym("changed"), nullptr);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].receiver, box);
    // The sender is the box and not x. The single entry also shows that x, which has a notify
    // method itself, was not told.
    EXPECT_EQ(g_heard[0].sender, box);
    EXPECT_EQ(g_heard[0].msg, gensym("changed"));
    object_free(x);
    object_free(box);
    object_free(bystander);
}

TEST_F(Notify, ClientWithoutNotifyMethodIsSkipped)
{
    t_object *model = new_listener();
    object_register(nullptr, gensym("nt_mute"), model);
    t_object *mute = new_mute();
    t_object *client = new_listener();
    // Attached alongside a working client, so skipping the mute one must not stop delivery to the
    // other.
    object_attach(nullptr, gensym("nt_mute"), mute);
    object_attach(nullptr, gensym("nt_mute"), client);
    object_notify(model, gensym("changed"), nullptr);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].receiver, client);
    EXPECT_EQ(object_obex_notify_get(mute), nullptr);
    object_free(model);
    object_free(mute);
    object_free(client);
}

TEST_F(Notify, AttachingByPointer)
{
    t_object *model = new_listener();
    t_object *client = new_listener();
    {
        ConsoleCapture console;
        // The client comes first and the model second. Attaching by pointer needs a registered
        // model, and this one has no name yet.
        EXPECT_EQ(object_attach_byptr(client, model), ERR_GENERIC);
        EXPECT_TRUE(console.contains(
            1, "object_attach_byptr: notifytest_listener is not registered. trying to attach notifytest_listener"));
    }
    EXPECT_EQ(object_detach_byptr(client, model), ERR_GENERIC);
    object_notify(model, gensym("changed"), nullptr);
    EXPECT_TRUE(g_heard.empty());

    // Registers the model under a generated unique name and then attaches, so the plain by-pointer
    // detach below now succeeds.
    EXPECT_EQ(object_attach_byptr_register(client, model, nullptr), ERR_NONE);
    t_symbol *name = nullptr;
    ASSERT_EQ(object_findregisteredbyptr(nullptr, &name, model), ERR_NONE);
    EXPECT_EQ(symbol_is_unique(name), 1);
    object_notify(model, gensym("changed"), nullptr);
    ASSERT_EQ(g_heard.size(), 1u);
    // The client is told the generated name, the same one the registry reports for the model.
    EXPECT_EQ(g_heard[0].name, name);

    EXPECT_EQ(object_detach_byptr(client, model), ERR_NONE);
    object_notify(model, gensym("changed"), nullptr);
    EXPECT_EQ(g_heard.size(), 1u);
    object_free(model);
    object_free(client);
}

TEST_F(Notify, NullOrFreedSenderIsRefused)
{
    EXPECT_EQ(object_notify(nullptr, gensym("changed"), nullptr), ERR_GENERIC);
    t_object *x = new_listener();
    object_free(x);
    // The pointer is stale here, so the refusal cannot count on x still being a valid object.
    EXPECT_EQ(object_notify(x, gensym("changed"), nullptr), ERR_GENERIC);
}
