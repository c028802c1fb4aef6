// Global symbol bindings: clients that reference a name before and after an
// object binds it, replacement and unbinding told to them, bindings of two
// classes kept apart, reference counts; and the symbol object as a match.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "core/kernel/containers/linklist.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/globalsymbol.h"
#include "core/kernel/objects/liveness.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/register.h"
#include "core/kernel/objects/symbol.h"
#include "console_capture.h"

namespace {

// The obex pointer follows the header, and its offset is told to the class in party_class.
struct t_party {
    t_object ob;
    void *obex;
};

struct Heard {
    void *receiver;
    t_symbol *msg;
    void *sender;
    void *data;
};
// Shared by all parties of all tests, so the fixture empties it before and after each one.
std::vector<Heard> g_heard;

// Only records what arrives. For messages about a global symbol, sender is the binding object,
// which gives tests their one way to get hold of it.
void *party_notify(t_party *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    g_heard.push_back({x, msg, sender, data});
    return nullptr;
}

// The name counts for more than filing: globalsymbol_reference picks a binding by the name of the
// bound object's class.
t_class *party_class(const char *name)
{
    t_class *c = class_new(name, nullptr, nullptr, sizeof(t_party), nullptr, 0);
    class_obexoffset_set(c, offsetof(t_party, obex));
    class_addmethod(c, (method)party_notify, "notify", ATOMTYPE_CANT, 0);
    class_register(gensym("nobox"), c);
    return c;
}

t_object *new_buffer()
{
    // The static makes the class once, on first use. Making it anew for each object would try to
    // file a name already taken.
    static t_class *c = party_class("gstest_buffer");
    return (t_object *)object_alloc(c);
}

t_object *new_context()
{
    static t_class *c = party_class("gstest_context");
    return (t_object *)object_alloc(c);
}

// The objects of a test, freed however it ends.
class GlobalSymbolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before each test, so it has to bear being called again once its class exists.
        globalsymbol_initclass();
        g_heard.clear();
    }
    void TearDown() override
    {
        // Objects are freed here because a failed ASSERT leaves a test early and would skip any
        // clean-up at its end.
        for (t_object *o : m_made)
            object_free(o);
        g_heard.clear();
    }
    t_object *make(t_object *o)
    {
        m_made.push_back(o);
        return o;
    }
    // Adds one for each record in which all three values agree. With the bound object as data, two
    // bindings of one name can be counted apart.
    size_t heard(void *receiver, const char *msg, void *data)
    {
        size_t n = 0;
        for (const Heard &h : g_heard)
            n += h.receiver == receiver && h.msg == gensym(msg) && h.data == data;
        return n;
    }
    std::vector<t_object *> m_made;
};

} // namespace

TEST_F(GlobalSymbolTest, ClientHearsOfABindingMadeAfterItsReference)
{
    t_object *client = make(new_buffer());
    t_object *server = make(new_buffer());
    // Null means nothing is bound yet, but the reference is on record, which is why the bind below
    // reaches this client.
    EXPECT_EQ(globalsymbol_reference(client, "gs_a", "gstest_buffer"), nullptr);
    EXPECT_EQ(globalsymbol_bind(server, "gs_a"), 0);
    EXPECT_EQ(heard(client, "globalsymbol_binding", server), 1u);

    // Another client now gets the bound object at once.
    t_object *late = make(new_buffer());
    EXPECT_EQ(globalsymbol_reference(late, "gs_a", "gstest_buffer"), server);

    // A second server of the class replaces the first, and is told again.
    t_object *second = make(new_buffer());
    EXPECT_EQ(globalsymbol_bind(second, "gs_a"), 0);
    EXPECT_EQ(heard(client, "globalsymbol_binding", second), 1u);
    EXPECT_EQ(heard(late, "globalsymbol_binding", second), 1u);

    // The object unbound is second, as it displaced server when it was bound.
    globalsymbol_unbind(second, "gs_a");
    EXPECT_EQ(heard(client, "globalsymbol_unbinding", second), 1u);
    // The binding stays while referenced, with nothing bound.
    t_object *third = make(new_buffer());
    EXPECT_EQ(globalsymbol_reference(third, "gs_a", "gstest_buffer"), nullptr);
    for (t_object *c : {client, late, third})
        globalsymbol_dereference(c, "gs_a", "gstest_buffer");
}

TEST_F(GlobalSymbolTest, TwoClassesKeepIndependentBindingsOfOneName)
{
    t_object *buffer = make(new_buffer());
    t_object *context = make(new_context());
    EXPECT_EQ(globalsymbol_bind(buffer, "gs_b"), 0);
    EXPECT_EQ(globalsymbol_bind(context, "gs_b"), 0);
    t_object *client = make(new_context());
    EXPECT_EQ(globalsymbol_reference(client, "gs_b", "gstest_context"), context);
    // The class name in the call selects the binding, not the client's own class: this client is a
    // context and still gets the buffer.
    EXPECT_EQ(globalsymbol_reference(client, "gs_b", "gstest_buffer"), buffer);
    globalsymbol_dereference(client, "gs_b", "gstest_context");
    globalsymbol_dereference(client, "gs_b", "gstest_buffer");
    globalsymbol_unbind(buffer, "gs_b");
    globalsymbol_unbind(context, "gs_b");
}

TEST_F(GlobalSymbolTest, BindingGoesWithItsLastUseAndWrongClassDereferencesNothing)
{
    t_object *client = make(new_buffer());
    t_object *other = make(new_buffer());
    globalsymbol_reference(client, "gs_c", "gstest_buffer");
    globalsymbol_reference(other, "gs_c", "gstest_buffer");
    globalsymbol_dereference(other, "gs_c", "gstest_context");   // no binding of that class

    // Both references still hold it: the notification reaches both.
    t_object *server = make(new_buffer());
    globalsymbol_bind(server, "gs_c");
    // Had the mismatched dereference above taken effect, other would no longer be attached and its
    // count would be 0.
    EXPECT_EQ(heard(client, "globalsymbol_binding", server), 1u);
    EXPECT_EQ(heard(other, "globalsymbol_binding", server), 1u);
    globalsymbol_notify(server, "gs_c", gensym("changed"), server);
    EXPECT_EQ(heard(other, "changed", server), 1u);
    void *binding = g_heard.back().sender;
    EXPECT_EQ(object_classname(binding), gensym("globalsymbol"));
    EXPECT_EQ(globalsymbol_getname((t_globalsymbol *)binding), gensym("gs_c"));

    globalsymbol_unbind(server, "gs_c");
    globalsymbol_dereference(client, "gs_c", "gstest_buffer");
    // With the server unbound, other's reference alone keeps the binding. After the next call the
    // pointer may be stale, so it is passed to nothing but object_isalive.
    EXPECT_TRUE(object_isalive(binding));   // one reference left
    globalsymbol_dereference(other, "gs_c", "gstest_buffer");
    EXPECT_FALSE(object_isalive(binding));
}

TEST_F(GlobalSymbolTest, UnboundWithoutClientsTheBindingGoes)
{
    t_object *server = make(new_buffer());
    t_object *client = make(new_buffer());
    globalsymbol_bind(server, "gs_d");
    // The reference is needed only so that someone hears the notification and the binding can be
    // read from it. Here the reference goes first and the bound server holds the binding, the
    // reverse of the previous test.
    globalsymbol_reference(client, "gs_d", "gstest_buffer");
    globalsymbol_notify(server, "gs_d", gensym("changed"), nullptr);
    ASSERT_FALSE(g_heard.empty());
    void *binding = g_heard.back().sender;
    globalsymbol_dereference(client, "gs_d", "gstest_buffer");
    EXPECT_TRUE(object_isalive(binding));   // still bound
    globalsymbol_unbind(server, "gs_d");
    EXPECT_FALSE(object_isalive(binding));
}

TEST_F(GlobalSymbolTest, AKeyTakenByAnotherClassIsRefusedWithAnError)
{
    // "n" of class "gstest_a_gstesty" and "n_gstest_a" of class "gstesty"
    // make the same key.
    static t_class *long_class = party_class("gstest_a_gstesty");
    static t_class *short_class = party_class("gstesty");
    t_object *first = make((t_object *)object_alloc(long_class));
    t_object *second = make((t_object *)object_alloc(short_class));
    // A key is the name, an underscore and the class name, so both pairs come to
    // "n_gstest_a_gstesty".
    EXPECT_EQ(globalsymbol_bind(first, "n"), 0);
    ConsoleCapture console;
    // Replacing a bound object works only within one class. Here the classes differ, so the first
    // binding stays and the call fails.
    EXPECT_EQ(globalsymbol_bind(second, "n_gstest_a"), -1);
    EXPECT_TRUE(console.contains(1, "n_gstest_a: already bound to a gstest_a_gstesty"));
    globalsymbol_unbind(second, "n_gstest_a");   // not its binding: nothing
    globalsymbol_unbind(first, "n");
}

TEST_F(GlobalSymbolTest, EmptyNamesAreRefused)
{
    t_object *x = make(new_buffer());
    // Bind and reference report the refusal in their results, while unbind and notify return
    // quietly. The empty record shows that no message went out.
    EXPECT_EQ(globalsymbol_bind(x, ""), -1);
    EXPECT_EQ(globalsymbol_reference(x, "", "gstest_buffer"), nullptr);
    globalsymbol_unbind(x, "");
    globalsymbol_notify(x, "", gensym("changed"), nullptr);
    EXPECT_TRUE(g_heard.empty());
}

TEST(SymObject, MatchesItsSymbolInListSearches)
{
    t_linklist *list = linklist_new();
    t_symobject *a = symobject_new(gensym("alpha"));
    t_symobject *b = symobject_new(gensym("beta"));
    t_symobject *none = symobject_new(nullptr);
    ASSERT_TRUE(a && b && none);
    // A null symbol is stored as the empty one, so matching code doesn't meet a null in sym.
    EXPECT_EQ(none->sym, gensym(""));
    EXPECT_EQ(b->flags, 0);
    EXPECT_EQ(b->thing, nullptr);
    linklist_append(list, a);
    linklist_append(list, b);
    linklist_append(list, none);
    void *found = nullptr;
    // The result is an index counted from 0, so "beta" gives 1; a search without a match gives -1.
    EXPECT_EQ(linklist_findfirst(list, &found, symobject_linklist_match, gensym("beta")), 1);
    EXPECT_EQ(found, b);
    EXPECT_EQ(linklist_findfirst(list, &found, symobject_linklist_match, gensym("gamma")), -1);
    EXPECT_EQ(object_classname(a), gensym("symobject"));
    // Only the list is freed, because it takes the three appended objects with it.
    object_free(list);
}
