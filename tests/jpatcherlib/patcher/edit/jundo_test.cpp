// The undo object, its commands and groups: execution order, the two stacks,
// serial numbers through undo and redo, ownership and the dictionary dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atoms.h"

#include "core/kernel/containers/dictionary.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/class.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "jpatcherlib/patcher/edit/jundo.h"

namespace {

// An owner standing in for the edit controller: it keeps one value and
// answers "set N" by recording "set OLD" into the undo object's current
// context, as the controller's commands do, before taking the new value.
struct Owner {
    t_object ob;
    t_jundo *undo;
    long value;
    // The vector belongs to the fixture and the owner just points to it, because object_alloc
    // hands out plain memory and runs no C++ constructor for a member.
    std::vector<std::string> *log;
};

// Serves the test's edits as well as the commands that undo and redo send, so one handler fills
// both stacks: with value 1, "set 2" records "set 1", and undoing that arrives here again and
// records "set 2" for redo. A message without atoms sets 0.
void owner_set(Owner *x, t_symbol *, long ac, t_atom *av)
{
    long next = ac ? (long)atom_getlong(av) : 0;
    x->log->push_back("set " + std::to_string(next));
    // The old value has to be read before the end of this function overwrites it, or the recorded
    // inverse would set the value just taken.
    t_atom old = L(x->value);
    auto *group = jundo_commandgroup_new("set");
    jundo_commandgroup_push(group, (t_object *)jundo_command_new(nullptr, gensym("set"), 1, &old));
    // The context is asked for at the moment of the push: it names the undo stack for a plain edit
    // and the redo stack while jundo_undo is running.
    jundo_pushcommand(x->undo, jundo_getcurrentcontext(x->undo), (t_object *)group);
    x->value = next;
}

t_class *owner_class()
{
    static t_class *c = [] {
        // Owners are made with object_alloc, so this constructor merely fills the argument. The
        // unary plus turns the lambda into a plain function pointer, which the cast to method
        // needs.
        t_class *k = class_new("undotestowner", (method)+[]() -> void * { return nullptr; }, nullptr,
                               sizeof(Owner), nullptr, 0);
        class_addmethod(k, (method)owner_set, "set", ATOMTYPE_GIMME, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

struct UndoFixture : ::testing::Test {
    std::vector<std::string> log;
    Owner *owner = nullptr;
    t_jundo *undo = nullptr;

    void SetUp() override
    {
        owner = (Owner *)object_alloc(owner_class());
        owner->log = &log;
        // Owner and undo object point to each other, so the owner is made first and gets its undo
        // pointer afterwards; owner_set could not record without it.
        undo = jundo_new((t_object *)owner);
        owner->undo = undo;
    }
    void TearDown() override
    {
        // The reverse of SetUp: the undo object goes while the owner it was given still exists.
        jundo_free(undo);
        object_free(owner);
    }
    // An edit as the controller makes it: the new value, its inverse recorded.
    void edit(long v)
    {
        t_atom a = L(v);
        // Sent as a message rather than called directly, so an edit reaches owner_set by the same
        // route as a recorded command.
        object_method_typed(owner, gensym("set"), 1, &a, nullptr);
    }
};

// A command that logs its execution through a message the owner answers.
t_object *logged(const char *name, long v)
{
    t_atom a = L(v);
    // The name is a label read back by jundo_command_getname; what runs is the message "set" with
    // v. The group that receives the command takes it over.
    return (t_object *)jundo_command_new(name, gensym("set"), 1, &a);
}

} // namespace

TEST_F(UndoFixture, UndoRunsTheLatestStepFirstAndRedoReplaysInTurn)
{
    edit(1);   // A: records set 0
    edit(2);   // B: records set 1
    // Drops the two edits' own entries, so that the log below holds nothing but what undo sent.
    log.clear();
    EXPECT_EQ(jundo_undo(undo), 0);
    EXPECT_EQ(jundo_undo(undo), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"set 1", "set 0"}));
    EXPECT_EQ(owner->value, 0);
    // An empty stack answers -1, which tells it apart from a step that ran and returned 0.
    EXPECT_EQ(jundo_undo(undo), -1);
    EXPECT_EQ(jundo_canundo(undo), 0);
    // The redo stack holds A's replay group in front of B's.
    EXPECT_EQ(jundo_commandgroup_numcommands(jundo_getundostack(undo, 1)), 2);
    log.clear();
    EXPECT_EQ(jundo_redo(undo), 0);
    EXPECT_EQ(jundo_redo(undo), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"set 1", "set 2"}));
    EXPECT_EQ(owner->value, 2);
    EXPECT_EQ(jundo_redo(undo), -1);
}

TEST_F(UndoFixture, SerialNumbersSurviveRoundTripsAndAFreshEditDiscardsRedo)
{
    edit(1);
    EXPECT_EQ(jundo_topserialnumber(undo, 0), 1);
    EXPECT_EQ(jundo_undo(undo), 0);
    EXPECT_EQ(jundo_topserialnumber(undo, 0), 0);
    EXPECT_EQ(jundo_topserialnumber(undo, 1), 1);
    EXPECT_EQ(jundo_redo(undo), 0);
    EXPECT_EQ(jundo_topserialnumber(undo, 0), 1);
    // Still 2 after one edit, one undo and one redo: the replayed step kept serial 1 and used up
    // no new number.
    EXPECT_EQ(undo->u_nextserial, 2);
    EXPECT_STREQ(jundo_topname(undo, 0), "set");

    EXPECT_EQ(jundo_undo(undo), 0);
    EXPECT_EQ(jundo_canredo(undo), 1);
    // Recorded outside undo and redo, this edit takes the next serial, 2, and empties the redo
    // stack, since the undone step no longer follows from the present state.
    edit(5);
    EXPECT_EQ(jundo_canredo(undo), 0);
    EXPECT_EQ(jundo_topserialnumber(undo, 0), 2);
    EXPECT_EQ(jundo_redo(undo), -1);
}

TEST_F(UndoFixture, AnEmptyHistoryAnswersNothingAndBadContextsAreRefused)
{
    EXPECT_EQ(jundo_undo(undo), -1);
    EXPECT_EQ(jundo_topname(undo, 0), nullptr);
    EXPECT_EQ(jundo_topserialnumber(undo, 0), 0);
    EXPECT_EQ(jundo_getundostack(undo, 2), nullptr);
    auto *g = jundo_commandgroup_new("x");
    // Contexts are 0 for undo and 1 for redo. A refused push leaves the group with the caller,
    // hence the explicit free below.
    EXPECT_EQ(jundo_pushcommand(undo, 2, (t_object *)g), -1);
    t_object *out = nullptr;
    EXPECT_EQ(jundo_popcommand(undo, 1, &out), -1);
    jundo_commandgroup_free(g);
    EXPECT_EQ(jundo_canundo(nullptr), 0);
    EXPECT_EQ(jundo_insideundo(undo), 0);
    EXPECT_EQ(jundo_insideredo(undo), 0);
}

TEST_F(UndoFixture, AStepThatRecordsNothingStillMovesAsAnEmptyGroup)
{
    auto *g = jundo_commandgroup_new("quiet");
    jundo_pushcommand(undo, 0, (t_object *)g);
    // The group has no command, so the owner records nothing meanwhile. The step still has to
    // reach the redo stack under its name, or the history would lose it.
    EXPECT_EQ(jundo_undo(undo), 0);
    ASSERT_EQ(jundo_canredo(undo), 1);
    EXPECT_STREQ(jundo_topname(undo, 1), "quiet");
    EXPECT_EQ(jundo_commandgroup_numcommands((t_jundo_commandgroup *)jundo_topcommand(undo, 1)), 0);
}

TEST_F(UndoFixture, PushedItemsRunLastFirstAppendedOnesInOrderNestedDepthFirst)
{
    // A push goes to the front and an append to the end, so g ends up as y, x, inner, and inner
    // holds 3 then 4.
    auto *g = jundo_commandgroup_new("g");
    jundo_commandgroup_push(g, logged("x", 1));
    jundo_commandgroup_push(g, logged("y", 2));
    auto *inner = jundo_commandgroup_new("inner");
    jundo_commandgroup_append(inner, logged(nullptr, 3));
    jundo_commandgroup_append(inner, logged(nullptr, 4));
    jundo_commandgroup_append(g, (t_object *)inner);
    // The undo object is not recording here: the owner's inverses go to the
    // undo stack, which the fixture frees.
    jundo_commandgroup_execute(g, (t_object *)owner);
    EXPECT_EQ(log, (std::vector<std::string>{"set 2", "set 1", "set 3", "set 4"}));

    std::vector<long> seen;
    // The walk descends into nested groups and hands the callback commands, not groups, so the
    // cast below holds. A nonzero return ends it: 2, 1 and 3 are seen, and 4 is never reached.
    long stopped = jundo_commandgroup_funall_break(
        g,
        [](t_object *item, void *arg) -> long {
            long n = 0;
            t_atom *av = nullptr;
            jundo_command_getargs((t_jundo_command *)item, &n, &av);
            auto *out = (std::vector<long> *)arg;
            out->push_back((long)atom_getlong(av));
            return out->size() == 3;
        },
        &seen);
    EXPECT_NE(stopped, 0);
    EXPECT_EQ(seen, (std::vector<long>{2, 1, 3}));

    long n = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(jundo_commandgroup_getargsiftopmatches(g, gensym("other"), &n, &av), 0);
    EXPECT_EQ(av, nullptr);   // the last item is a group: no match
    t_object *item = nullptr;
    // Pop takes the front item, the latest one pushed, and hands its ownership to the caller, who
    // must free it. Two items remain, so index 5 is out of range.
    EXPECT_EQ(jundo_commandgroup_pop(g, &item), 0);
    EXPECT_STREQ(jundo_command_getname((t_jundo_command *)item), "y");
    object_free(item);
    EXPECT_EQ(jundo_commandgroup_getindex(g, 5, &item), -1);
    EXPECT_EQ(jundo_commandgroup_getindex(g, 0, nullptr), -1);
    jundo_commandgroup_free(g);
}

TEST(Undo, TheTopMatchLooksAtTheEarliestPushedCommand)
{
    auto *g = jundo_commandgroup_new(nullptr);
    t_atom a = L(7);
    jundo_commandgroup_push(g, (t_object *)jundo_command_new(nullptr, gensym("first"), 1, &a));
    jundo_commandgroup_push(g, (t_object *)jundo_command_new(nullptr, gensym("second"), 0, nullptr));
    long n = 0;
    t_atom *av = nullptr;
    // A mismatch also returns 0, so callers must look at the atoms to know whether there was a
    // match. "first" was pushed before "second" and therefore sits last, which is where the check
    // looks.
    EXPECT_EQ(jundo_commandgroup_getargsiftopmatches(g, gensym("second"), &n, &av), 0);
    EXPECT_EQ(av, nullptr);
    EXPECT_EQ(jundo_commandgroup_getargsiftopmatches(g, gensym("first"), &n, &av), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(atom_getlong(av), 7);
    EXPECT_EQ(jundo_commandgroup_getargsiftopmatches(nullptr, gensym("first"), &n, &av), -1);
    jundo_commandgroup_free(g);
}

TEST(Undo, CommandsOwnTheObjectsInTheirAtomsAndTheDumpOnlyRefersToThem)
{
    // Taken before any dictionary exists here, so the comparison at the end catches one that leaks
    // from the command's atoms or from the dump.
    long before = dictionary_instancecount();
    t_atom a[2] = {S("x"), O(dictionary_new())};
    auto *c = jundo_command_new("named", gensym("newlines"), 2, a);
    auto *g = jundo_commandgroup_new("Step");
    jundo_commandgroup_push(g, (t_object *)c);
    // No owner is needed because no command is executed.
    auto *u = jundo_new(nullptr);
    jundo_pushcommand(u, 0, (t_object *)g);

    t_dictionary *dump = dictionary_new();
    ASSERT_EQ(jundo_appendtodictionary(u, dump), 0);
    // The path down is undo, undostack, commandgroup, commands, then commandgroup and command.
    // "commandgroup" comes up twice because a stack is itself a group whose items are the steps.
    t_object *undo = nullptr, *stack = nullptr, *group = nullptr;
    ASSERT_EQ(dictionary_getdictionary(dump, gensym("undo"), &undo), 0);
    ASSERT_EQ(dictionary_getdictionary((t_dictionary *)undo, gensym("undostack"), &stack), 0);
    ASSERT_EQ(dictionary_getdictionary((t_dictionary *)stack, gensym("commandgroup"), &group), 0);
    long n = 0;
    t_atom *items = nullptr;
    ASSERT_EQ(dictionary_getatoms((t_dictionary *)group, gensym("commands"), &n, &items), 0);
    ASSERT_EQ(n, 1);   // the step
    t_object *step = nullptr, *steps = nullptr;
    ASSERT_EQ(dictionary_getdictionary((t_dictionary *)atom_getobj(items), gensym("commandgroup"), &step), 0);
    const char *name = nullptr;
    dictionary_getstring((t_dictionary *)step, gensym("name"), &name);
    EXPECT_STREQ(name, "Step");
    ASSERT_EQ(dictionary_getatoms((t_dictionary *)step, gensym("commands"), &n, &items), 0);
    ASSERT_EQ(n, 1);
    ASSERT_EQ(dictionary_getdictionary((t_dictionary *)atom_getobj(items), gensym("command"), &steps), 0);
    t_symbol *message = nullptr;
    dictionary_getsym((t_dictionary *)steps, gensym("message"), &message);
    EXPECT_EQ(message, gensym("newlines"));
    EXPECT_EQ(jundo_appendtodictionary(u, nullptr), -1);

    object_free(dump);   // leaves the history, and the dictionary it holds, alone
    EXPECT_EQ(jundo_canundo(u), 1);
    long n2 = 0;
    t_atom *argv = nullptr;
    ASSERT_EQ(jundo_command_getargs(c, &n2, &argv), 0);
    // Reads the dictionary through the command's second atom after the dump is gone; had the dump
    // owned it, this would touch freed memory.
    EXPECT_EQ(dictionary_getentrycount((t_dictionary *)atom_getobj(argv + 1)), 0);
    jundo_free(u);   // frees the step, the command and the dictionary in its atoms
    EXPECT_EQ(dictionary_instancecount(), before);
}
