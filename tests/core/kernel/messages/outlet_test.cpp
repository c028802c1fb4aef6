// Outlets: creation order, connection checks with their texts, delivery in
// cord order, list distribution, monitors and what a send returns.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/messages/inlet.h"
#include "core/kernel/objects/obex.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/messages/outlet.h"
#include "core/kernel/messages/outlet_internal.h"
#include "core/kernel/messages/outlet_runtime.h"
#include "core/kernel/seams/patcher_seam.h"
#include "core/kernel/base/post.h"
#include "core/kernel/objects/symbol.h"
#include "console_capture.h"
#include "seam_scope.h"

namespace {

// Shared by all boxes, so the order of entries is the order of delivery across objects. The
// fixture clears it once per test; tests that loop over cases and compare it must clear it
// themselves.
std::vector<std::string> g_log;

// The t_object header must stay first, because Box pointers are cast to and from t_object
// pointers. box_new sets only the label, so the handlers rely on object_alloc returning zeroed
// memory for the other fields.
struct Box {
    t_object ob;
    // Only the pointer is kept, so the string must outlive the box. The tests pass literals.
    const char *label;
    t_outlet *out;            // relays what it receives when set
    t_outlet *leave_from;     // disconnects itself from this outlet when called
    void *relayed;            // what its last relaying send returned
};

void box_log(Box *x, const std::string &what)
{
    g_log.push_back(std::string(x->label) + ":" + what);
}

// Logs before acting, so the entry precedes anything a relayed send causes. The disconnect runs
// while the outlet named by leave_from may still be walking its cords.
void box_bang(Box *x)
{
    box_log(x, "bang");
    if (x->leave_from)
        outlet_rm(x->leave_from, &x->ob);
    if (x->out)
        x->relayed = outlet_bang(x->out);
}

void box_int(Box *x, t_atom_long n)
{
    box_log(x, "int " + std::to_string(n));
    if (x->out)
        x->relayed = outlet_int(x->out, n);
}

// std::to_string writes six decimals, so 7.25 is logged as "float 7.250000".
void box_float(Box *x, double f)
{
    box_log(x, "float " + std::to_string(f));
    if (x->out)
        x->relayed = outlet_float(x->out, f);
}

// A separate name from "float", so the log shows that a value came in through an extra inlet and
// not directly to the object.
void box_ft1(Box *x, double f)
{
    box_log(x, "ft1 " + std::to_string(f));
}

// Receives the watched message's name and its arguments. Atoms that are not symbols go through
// atom_getlong, so a watched 7.25 is logged as 7. A bang arrives with the symbol bang as its one
// argument, hence "monitor bang bang".
void box_monitor(Box *x, t_symbol *s, long argc, t_atom *argv)
{
    std::string text = std::string("monitor ") + s->s_name;
    for (long i = 0; i < argc; i++)
        text += " " + (atom_gettype(argv + i) == ATOMTYPE_SYMBOL ? std::string(atom_getsym(argv + i)->s_name)
                                                                 : std::to_string(atom_getlong(argv + i)));
    box_log(x, text);
}

// The static initializer builds and registers the class once, on first use. There is deliberately
// no "list" method here: the list tests depend on its absence. The name "testbox" appears in the
// expected error texts.
t_class *box_class(void)
{
    static t_class *c = [] {
        t_class *k = class_new("testbox", nullptr, nullptr, sizeof(Box), nullptr, 0);
        class_addmethod(k, (method)box_bang, "bang", 0);
        class_addmethod(k, (method)box_int, "int", ATOMTYPE_LONG, 0);
        class_addmethod(k, (method)box_float, "float", ATOMTYPE_FLOAT, 0);
        class_addmethod(k, (method)box_ft1, "ft1", ATOMTYPE_FLOAT, 0);
        // box_monitor takes the symbol, count and atom array as they are, so it is registered
        // without typed arguments.
        class_addmethod(k, (method)box_monitor, "monitor", ATOMTYPE_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// Answers no message at all.
t_class *mute_class(void)
{
    static t_class *c = [] {
        // Sized as a Box although it has no methods, because box_new writes the label into objects
        // of this class too.
        t_class *k = class_new("mutebox", nullptr, nullptr, sizeof(Box), nullptr, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// The caller owns the result. Boxes from the fixture's make are freed in TearDown; one made
// directly must be freed by the test.
Box *box_new(const char *label, t_class *c = nullptr)
{
    auto *x = (Box *)object_alloc(c ? c : box_class());
    x->label = label;
    return x;
}

class OutletTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    void TearDown() override
    {
        for (Box *b : m_boxes)
            object_free(b);
    }
    // Hands ownership to m_boxes, so a test must not free what it gets from here.
    Box *make(const char *label, t_class *c = nullptr)
    {
        m_boxes.push_back(box_new(label, c));
        return m_boxes.back();
    }
    std::vector<Box *> m_boxes;
};

TEST_F(OutletTest, Outlet_CreatedRightToLeftListsLeftToRight)
{
    Box *x = make("x");
    // outlet_new and the typed makers put the new outlet in front of the earlier ones, while
    // outlet_append puts it at the end. Creating right, left, extra therefore lists left, right,
    // extra at indexes 0, 1, 2.
    t_outlet *right = intout(x);
    t_outlet *left = bangout(x);
    t_outlet *extra = outlet_append(&x->ob, nullptr, gensym("list"));
    EXPECT_EQ(outlet_count(&x->ob), 3);
    EXPECT_EQ(outlet_nth(&x->ob, 0), left);
    EXPECT_EQ(outlet_nth(&x->ob, 1), right);
    EXPECT_EQ(outlet_nth(&x->ob, 2), extra);
    EXPECT_EQ(outlet_nth(&x->ob, 3), nullptr);
    EXPECT_EQ(outlet_ordinal(extra), 2);
    EXPECT_EQ(ob_class(left), outlet_getclass());

    // Freeing one outlet unlinks it from its owner.
    freeobject((t_object *)right);
    EXPECT_EQ(outlet_count(&x->ob), 2);
    // With the middle outlet gone, extra moves from index 2 to 1.
    EXPECT_EQ(outlet_nth(&x->ob, 1), extra);
}

TEST_F(OutletTest, Outlet_SendWithoutConnectionsReturnsOne)
{
    Box *x = make("x");
    t_outlet *o = outlet_new(x, nullptr);
    t_atom a[2];
    atom_setlong(a, 1);
    atom_setlong(a + 1, 2);
    // Having nobody to deliver to is not a failure: the sends return the same 1 as a delivered
    // message.
    EXPECT_EQ(outlet_bang(o), (void *)1);
    EXPECT_EQ(outlet_int(o, 3), (void *)1);
    EXPECT_EQ(outlet_float(o, 1.5), (void *)1);
    EXPECT_EQ(outlet_list(o, nullptr, 2, a), (void *)1);
    EXPECT_EQ(outlet_anything(o, gensym("foo"), 2, a), (void *)1);
    EXPECT_TRUE(g_log.empty());
}

// ---- connection checks ----

enum class Target { Box, Mute, FloatInlet, BangInlet, Null };

// One attempted connection. A result of 0 means connected and 1 refused, and errors lists every
// error text in posting order.
struct ConnectCase {
    const char *type;   // outlet type, null for untyped
    Target target;
    long result;        // of outlet_add
    std::vector<std::string> errors;
};

TEST_F(OutletTest, Outlet_ConnectionChecksAndTheirTexts)
{
    // An untyped outlet connects even to an object with no methods, since a missing method is
    // reported only at send time. A typed one needs a receiver that takes its type, with numbers
    // converted: int fits a float inlet. Only a mismatched inlet produces error texts, and they
    // name the class of the inlet's owner.
    const std::vector<ConnectCase> cases = {
        {nullptr, Target::Mute, 0, {}},
        {"int", Target::FloatInlet, 0, {}},
        {"int", Target::BangInlet, 1, {"can't connect (testbox) to (testbox)", "(doesn't match \"int\")"}},
        {"list", Target::BangInlet, 1, {"can't connect (testbox) to (testbox)", "(doesn't match \"list\")"}},
        {"list", Target::Box, 0, {}},    // no "list" method, but numbers go in
        {"float", Target::Box, 0, {}},
        {"bang", Target::Mute, 1, {}},   // refused silently
        {"int", Target::Mute, 1, {}},
        {"int", Target::Null, 1, {}},
    };
    for (const ConnectCase &c : cases) {
        SCOPED_TRACE(std::string(c.type ? c.type : "untyped") + " -> " + std::to_string((int)c.target));
        Box *src = make("src");
        t_outlet *o = c_outlet_new(&src->ob, c.type ? gensym(c.type) : nullptr);
        Box *dst = make("dst", c.target == Target::Mute ? mute_class() : nullptr);
        // The cord ends either at the box itself or at an extra inlet of it. Such an inlet belongs
        // to dst and goes when dst is freed.
        t_object *receiver = &dst->ob;
        if (c.target == Target::FloatInlet)
            receiver = (t_object *)c_inlet_new(dst, dst, gensym("float"), gensym("ft1"));
        else if (c.target == Target::BangInlet)
            receiver = (t_object *)c_inlet_new(dst, dst, gensym("bang"), gensym("bang"));
        else if (c.target == Target::Null)
            receiver = nullptr;

        ConsoleCapture cap;
        // The two calls answer in opposite senses: outlet_canadd gives 1 for yes, outlet_add gives
        // 0 for success.
        EXPECT_EQ(outlet_canadd(o, receiver), c.result == 0 ? 1 : 0);
        EXPECT_EQ(cap.count(), 0u);   // the check alone posts nothing
        EXPECT_EQ(outlet_add(o, receiver), c.result);
        EXPECT_EQ(cap.texts(POST_KIND_ERROR), c.errors);
        // outlet_get returns the very receiver that was connected, so for an inlet it is the inlet
        // and not its owner.
        EXPECT_EQ(outlet_get(o), c.result == 0 ? receiver : nullptr);
        if (c.result == 0) {
            EXPECT_EQ(outlet_connected(o, &dst->ob), 1);   // an inlet counts through its owner
        }
    }
}

TEST_F(OutletTest, Outlet_IntOutletIntoFloatInletDeliversConverted)
{
    Box *src = make("src");
    Box *dst = make("dst");
    t_outlet *o = intout(src);
    // An inlet made with number 1 sends its floats as "ft1", so the int 3 must reach dst as ft1
    // 3.000000.
    auto *in = (t_object *)floatin(dst, 1);
    ASSERT_EQ(outlet_add(o, in), 0);
    EXPECT_EQ(outlet_int(o, 3), (void *)1);
    EXPECT_EQ(g_log, std::vector<std::string>{"dst:ft1 3.000000"});

    // Disconnecting removes the incoming record too: the inlet can be freed cleanly.
    outlet_rm(o, in);
    EXPECT_EQ(outlet_get(o), nullptr);
    ConsoleCapture cap;
    // Removing a cord that is already gone must only post a bug message.
    outlet_rm(o, in);
    EXPECT_TRUE(cap.contains(POST_KIND_BUG, "outlet_rm: wasn't in table"));
}

TEST_F(OutletTest, Outlet_RefusesWhatIsNotAnOutlet)
{
    Box *x = make("x");
    ConsoleCapture cap;
    // The cast passes a valid object of the wrong class on purpose. outlet_add has to notice this,
    // return 1 and post a bug message.
    EXPECT_EQ(outlet_add((t_outlet *)x, &make("y")->ob), 1);
    EXPECT_TRUE(cap.contains(POST_KIND_BUG, "chainapply"));
}

TEST_F(OutletTest, Outlet_SecondCordToSameReceiverWarnsAndDeliversTwice)
{
    Box *src = make("src");
    Box *dst = make("dst");
    t_outlet *o = outlet_new(src, nullptr);
    ASSERT_EQ(outlet_add(o, &dst->ob), 0);
    // outlet_canadd refuses a duplicate, yet outlet_add below accepts it with a warning. A 0 from
    // the check therefore does not mean that adding would fail.
    EXPECT_EQ(outlet_canadd(o, &dst->ob), 0);
    ConsoleCapture cap;
    EXPECT_EQ(outlet_add(o, &dst->ob), 0);
    EXPECT_TRUE(cap.contains(POST_KIND_WARNING, "outlet_add: already in table"));
    outlet_bang(o);
    EXPECT_EQ(g_log.size(), 2u);
}

// ---- delivery ----

TEST_F(OutletTest, Outlet_UntypedSendReportsMissingMethodPerConnection)
{
    Box *src = make("src");
    t_outlet *o = outlet_new(src, nullptr);
    // The mute boxes stand on both sides of b in the cord list, so b is reached only if the first
    // error does not end the walk, and the second error appears only if the walk goes on after b.
    Box *a = make("a", mute_class());
    Box *b = make("b");
    Box *c = make("c", mute_class());
    outlet_add(o, &a->ob);
    outlet_add(o, &b->ob);
    outlet_add(o, &c->ob);
    ConsoleCapture cap;
    EXPECT_EQ(outlet_bang(o), (void *)1);
    EXPECT_EQ(cap.texts(POST_KIND_ERROR),
              (std::vector<std::string>{"doesn't understand \"bang\"", "doesn't understand \"bang\""}));
    EXPECT_EQ(g_log, std::vector<std::string>{"b:bang"});   // the walk goes on past them
}

TEST_F(OutletTest, Outlet_ReceiverMayDisconnectItselfWhileCalled)
{
    Box *src = make("src");
    t_outlet *o = bangout(src);
    Box *a = make("a");
    Box *b = make("b");
    Box *c = make("c");
    outlet_add(o, &c->ob);
    outlet_add(o, &b->ob);
    outlet_add(o, &a->ob);   // list: a b c
    // b removes its own cord in the middle of the walk. c is still due after it, so the walk must
    // not depend on b's cord once b has been called.
    b->leave_from = o;
    EXPECT_EQ(outlet_bang(o), (void *)1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:bang", "b:bang", "c:bang"}));
    EXPECT_EQ(outlet_connected(o, &b->ob), 0);
}

TEST_F(OutletTest, Outlet_ListGoesToExtraInletsThenToTheObject)
{
    // An object without a "list" method, whose three extra inlets each
    // deliver to a recorder of their own.
    Box *src = make("src");
    Box *dst = make("dst");
    Box *r1 = make("r1");
    Box *r2 = make("r2");
    Box *r3 = make("r3");
    // Extra inlets, like outlets, are created right to left: the last one made, for r1, is the
    // leftmost.
    c_inlet_new(dst, r3, nullptr, nullptr);
    c_inlet_new(dst, r2, nullptr, nullptr);
    c_inlet_new(dst, r1, nullptr, nullptr);
    t_outlet *o = listout(src);
    ASSERT_EQ(outlet_add(o, &dst->ob), 0);
    // The first atom belongs to dst itself and the rest to its extra inlets in order: 2.5 to r1,
    // "sym" to r2, 4 to r3. The symbol is skipped, so r2 logs nothing, and the object gets its own
    // atom last, when the other inlets have their values.
    t_atom av[4];
    atom_setlong(av, 1);
    atom_setfloat(av + 1, 2.5);
    atom_setsym(av + 2, gensym("sym"));
    atom_setlong(av + 3, 4);
    EXPECT_EQ(outlet_list(o, nullptr, 4, av), (void *)1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r1:float 2.500000", "r3:int 4", "dst:int 1"}));
}

TEST_F(OutletTest, Outlet_AnythingFindsMethodOrReports)
{
    Box *src = make("src");
    Box *dst = make("dst");
    t_outlet *o = outlet_new(src, nullptr);
    outlet_add(o, &dst->ob);
    t_atom a;
    atom_setlong(&a, 7);
    // The message name picks the method and the atom becomes its plain argument, so this ends in
    // box_int with 7.
    EXPECT_EQ(outlet_anything(o, gensym("int"), 1, &a), (void *)1);
    ConsoleCapture cap;
    // An unknown message is reported as an error, but the send still returns 1.
    EXPECT_EQ(outlet_anything(o, gensym("nosuch"), 1, &a), (void *)1);
    EXPECT_EQ(g_log, std::vector<std::string>{"dst:int 7"});
    EXPECT_TRUE(cap.contains(POST_KIND_ERROR, "doesn't understand \"nosuch\""));
}

TEST_F(OutletTest, Outlet_MonitorHearsMessagesOnItsCordOnly)
{
    Box *src = make("src");
    Box *dst = make("dst");
    Box *other = make("other");
    Box *watch = make("watch");
    t_outlet *o = intout(src);
    outlet_add(o, &other->ob);
    outlet_add(o, &dst->ob);
    // Watches only the cord into dst. New cords go in at the front, so dst, connected last, is
    // served first, and the monitor hears the message just before dst does.
    outlet_addmonitor(o, &watch->ob, &dst->ob, gensym("monitor"), DLL_FLAG_MONITOR);
    outlet_int(o, 5);
    EXPECT_EQ(g_log, (std::vector<std::string>{"watch:monitor int 5", "dst:int 5", "other:int 5"}));

    g_log.clear();
    // The monitor is found by receiver, message name and flag; the watching object is not passed.
    outlet_removemonitor(o, &dst->ob, gensym("monitor"), DLL_FLAG_MONITOR);
    outlet_int(o, 6);
    EXPECT_EQ(g_log, (std::vector<std::string>{"dst:int 6", "other:int 6"}));
}

// A send made while another is being delivered, the usual case inside a
// patch, must do exactly what an outermost send does, whatever its cords.
struct NestedCase {
    const char *type;    // of the sends; the relay's outlet is untyped when !typed
    bool typed;
    // From 0 to 2. With one cord only d1 is connected, and with two d1 is served before d2.
    int cords;           // from the relay to d1, d2
    bool watched;        // a watchpoint on the cord into d1
    // Called inside the test to get the class for d1 and d2.
    t_class *(*receiver)(void);
    std::vector<std::string> log;
    std::vector<std::string> errors;
};

TEST_F(OutletTest, Outlet_NestedSendsDeliverAsTheOutermostDo)
{
    // The mute row needs an untyped relay outlet, because a typed one would refuse the connection
    // and no error would arise at send time. The watched float row shows 7 for the monitor because
    // box_monitor logs numbers as integers, while d1 still gets 7.25.
    const std::vector<NestedCase> cases = {
        {"int", true, 1, false, box_class, {"relay:int 7", "d1:int 7"}, {}},
        {"int", true, 1, true, box_class, {"relay:int 7", "watch:monitor int 7", "d1:int 7"}, {}},
        {"int", true, 2, false, box_class, {"relay:int 7", "d1:int 7", "d2:int 7"}, {}},
        {"int", true, 0, false, box_class, {"relay:int 7"}, {}},
        {"int", false, 1, false, box_class, {"relay:int 7", "d1:int 7"}, {}},
        {"int", false, 1, false, mute_class, {"relay:int 7"}, {"doesn't understand \"int\""}},
        {"float", true, 1, false, box_class, {"relay:float 7.250000", "d1:float 7.250000"}, {}},
        {"float", true, 1, true, box_class,
         {"relay:float 7.250000", "watch:monitor float 7", "d1:float 7.250000"}, {}},
        {"float", true, 2, false, box_class, {"relay:float 7.250000", "d1:float 7.250000", "d2:float 7.250000"}, {}},
        {"bang", true, 1, false, box_class, {"relay:bang", "d1:bang"}, {}},
        {"bang", true, 1, true, box_class, {"relay:bang", "watch:monitor bang bang", "d1:bang"}, {}},
    };
    for (const NestedCase &c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.typed ? " typed" : " untyped") + ", cords " +
                     std::to_string(c.cords) + (c.watched ? ", watched" : "") +
                     (c.receiver == mute_class ? ", mute" : ""));
        // SetUp runs once for the whole test, so entries of the previous case have to go here.
        g_log.clear();
        t_symbol *type = gensym(c.type);
        Box *src = make("src");
        Box *relay = make("relay");
        t_outlet *in = c_outlet_new(&src->ob, type);
        // This makes the relay's handler send again while the outer send on in is still being
        // delivered.
        relay->out = c_outlet_new(&relay->ob, c.typed ? type : nullptr);
        ASSERT_EQ(outlet_add(in, &relay->ob), 0);
        Box *d2 = make("d2", c.receiver());
        Box *d1 = make("d1", c.receiver());
        // d2 is connected first because a new cord goes to the front of the list, which leaves d1
        // as the first receiver.
        if (c.cords > 1)
            outlet_add(relay->out, &d2->ob);
        if (c.cords > 0)
            outlet_add(relay->out, &d1->ob);
        // The cord into d1 must already exist here, since the monitor is attached to it.
        if (c.watched)
            outlet_addmonitor(relay->out, &make("watch")->ob, &d1->ob, gensym("monitor"), DLL_FLAG_MONITOR);

        ConsoleCapture cap;
        // Symbols are unique per name, so comparing pointers is enough to choose the send.
        void *sent = type == ps_bang ? outlet_bang(in) : type == ps_int ? outlet_int(in, 7) : outlet_float(in, 7.25);
        EXPECT_EQ(sent, (void *)1);
        // What the inner send returned, saved by the relay's handler; sent holds only the outer
        // result.
        EXPECT_EQ(relay->relayed, (void *)1);
        EXPECT_EQ(g_log, c.log);
        EXPECT_EQ(cap.texts(POST_KIND_ERROR), c.errors);
    }
}

TEST_F(OutletTest, Outlet_FreeingAnObjectDropsCordsBothWays)
{
    Box *src = make("src");
    // Made with box_new and not make, because the test frees it itself and TearDown would free it
    // a second time.
    Box *dst = box_new("dst");
    t_outlet *o = intout(src);
    auto *in = (t_object *)floatin(dst, 1);
    outlet_add(o, in);
    t_outlet *back = intout(dst);
    outlet_add(back, &src->ob);
    object_free(dst);   // its inlet and its outlet go, with their cords
    // Freeing the receiver must clear the sender's side too, or the send below would follow a
    // pointer to a freed inlet.
    EXPECT_EQ(outlet_get(o), nullptr);
    EXPECT_EQ(outlet_int(o, 1), (void *)1);
    EXPECT_TRUE(g_log.empty());
}

// ---- cord order ----

std::map<t_object *, std::pair<double, double>> g_positions;

// Supplies cord positions from g_positions without a patcher. A receiver that is not in the map is
// placed at 0, 0.
void test_inlet_loc(t_object *, t_object *receiver, double *x, double *y)
{
    auto it = g_positions.find(receiver);
    *x = it == g_positions.end() ? 0 : it->second.first;
    *y = it == g_positions.end() ? 0 : it->second.second;
}

// Positions are given in connect order, so the list before sorting is the reverse of it: three
// receivers start as "cba".
struct OrderCase {
    const char *name;
    std::vector<std::pair<double, double>> positions;   // of receivers a, b, c... in connect order
    std::string expected;                                // labels in delivery order
};

// Larger x goes first and, at equal x, larger y. Differences under a pixel leave the order as it
// was. In "three", x is 100, 300, 200 for a, b, c, so "cba" becomes "bca". In the last case a and
// b differ by 0.4 in x: y would put a (90) before b (10), but it is not consulted, so b stays
// ahead of a.
TEST_F(OutletTest, Outlet_SortedCordsDeliverRightmostFirst)
{
    // Connections go in at the front, so before sorting "ab" connected
    // gives the list "ba".
    const std::vector<OrderCase> cases = {
        {"right first", {{100, 0}, {200, 0}}, "ba"},
        {"right first either way", {{200, 0}, {100, 0}}, "ab"},
        {"equal x: lower first", {{100, 50}, {100, 80}}, "ba"},
        {"equal x: lower first either way", {{100, 80}, {100, 50}}, "ab"},
        {"less than a pixel apart keeps order", {{100, 0}, {100.5, 0}}, "ba"},
        {"less than a pixel apart keeps order too", {{100.5, 0}, {100, 0}}, "ba"},
        {"y under a pixel keeps order", {{100, 50}, {100, 50.5}}, "ba"},
        {"three", {{100, 0}, {300, 0}, {200, 0}}, "bca"},
        {"close x does not let y decide", {{100, 90}, {100.4, 10}, {300, 0}}, "cba"},
    };
    // The other hooks stay null. The seam has to be in place before outlet_sortconnections runs,
    // which gets the receiver positions through it.
    t_patcher_seam patchers{};
    patchers.inlet_loc = test_inlet_loc;
    SeamScope<t_patcher_seam> placed(patcher_seam_install, patchers);
    // One letter each, because the delivery order is read from the first character of each log
    // line. A case can have at most three positions.
    const char *labels[] = {"a", "b", "c"};
    for (const OrderCase &c : cases) {
        SCOPED_TRACE(c.name);
        g_log.clear();
        g_positions.clear();
        Box *src = make("src");
        t_outlet *o = bangout(src);
        for (size_t i = 0; i < c.positions.size(); i++) {
            Box *r = make(labels[i]);
            // Keyed by the receiver's address and needed before the sort; without it the box would
            // count as lying at 0, 0.
            g_positions[&r->ob] = c.positions[i];
            outlet_add(o, &r->ob);
        }
        outlet_sortconnections(o, nullptr);
        outlet_bang(o);
        std::string order;
        for (const std::string &line : g_log)
            order += line.substr(0, 1);
        EXPECT_EQ(order, c.expected);
    }
}

TEST_F(OutletTest, Outlet_PrintsItsReceiversAndObjectPorts)
{
    Box *src = make("src");
    Box *dst = make("dst");
    t_outlet *o = intout(src);
    outlet_new(src, nullptr);
    outlet_add(o, &dst->ob);
    ConsoleCapture cap;
    outlet_printout(o);
    printobject(&src->ob);
    // printobject lists outlets from left to right. The untyped one was created last, so it is
    // leftmost and comes first, with "(nil)" in place of a type.
    EXPECT_EQ(cap.texts(POST_KIND_POST), (std::vector<std::string>{"outlet: testbox", "outlet (nil)", "outlet int"}));
}

} // namespace
