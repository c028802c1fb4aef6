// Patcher-scoped defaults: inheritance down the patcher tree (through the
// patcher seam, filled here by a stand-in), the global entry, removal, and
// the bounded read the system's own callers use.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "seam_scope.h"
#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/symbol.h"
#include "core/sched/patcher_default.h"
#include "core/kernel/seams/patcher_seam.h"

namespace {

// Stand-in patchers: top > sub > subsub, and a separate top.
t_object g_patchers[4];
t_object *const top = &g_patchers[0], *const sub = &g_patchers[1], *const subsub = &g_patchers[2],
                *const other = &g_patchers[3];
std::map<t_object *, t_object *> g_parent = {{sub, top}, {subsub, sub}};

t_object *parent_of(t_object *p)
{
    auto it = g_parent.find(p);
    return it == g_parent.end() ? nullptr : it->second;
}

class PatcherDefaultTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (t_object *p : {top, sub, subsub, other, PATCHER_DEFAULT_GLOBAL})
            patcher_removedefault(p, m_name);
    }
    // The test's patcher tree as the patcher layer would tell it.
    static t_patcher_seam parents()
    {
        t_patcher_seam t{};
        t.getparent = parent_of;
        return t;
    }
    void set(t_object *p, long v)
    {
        t_atom a[2];
        atom_setlong(a, v);
        atom_setsym(a + 1, gensym("x"));
        ASSERT_EQ(patcher_setdefault(p, m_name, 2, a), ERR_NONE);
    }
    // The first atom of the default the patcher sees, or -1.
    long get(t_object *p)
    {
        t_atom a[2];
        long ac = 0;
        if (patcher_getdefault(p, m_name, &ac, a) != ERR_NONE)
            return -1;
        EXPECT_EQ(ac, 2);
        return atom_getlong(a);
    }

    t_symbol *m_name = gensym("patcherdefault_test");
    SeamScope<t_patcher_seam> m_parents{patcher_seam_install, parents()};
};

} // namespace

TEST_F(PatcherDefaultTest, GetDefault_InheritedDownwardsNearestWins)
{
    EXPECT_EQ(get(subsub), -1);
    set(top, 1);
    EXPECT_EQ(get(subsub), 1);   // two levels below
    EXPECT_EQ(get(top), 1);
    EXPECT_EQ(get(other), -1);
    set(sub, 2);
    EXPECT_EQ(get(sub), 2);
    EXPECT_EQ(get(subsub), 2);
    EXPECT_EQ(get(top), 1);      // hides the parent's for sub and below only
    set(sub, 3);                 // replaces
    EXPECT_EQ(get(subsub), 3);
}

TEST_F(PatcherDefaultTest, GetDefault_GlobalEntryServesEveryPatcher)
{
    set(PATCHER_DEFAULT_GLOBAL, 9);
    for (t_object *p : {top, subsub, other, (t_object *)nullptr})
        EXPECT_EQ(get(p), 9);
    set(sub, 4);
    EXPECT_EQ(get(subsub), 4);
    EXPECT_EQ(get(top), 9);
    EXPECT_EQ(patcher_removedefault(PATCHER_DEFAULT_GLOBAL, m_name), ERR_NONE);
    EXPECT_EQ(get(top), -1);
}

TEST_F(PatcherDefaultTest, RemoveDefault_OnlyThePatchersOwnEntry)
{
    EXPECT_EQ(patcher_removedefault(top, gensym("never stored")), ERR_GENERIC);
    set(top, 1);
    EXPECT_EQ(patcher_removedefault(sub, m_name), ERR_GENERIC);   // sub has none of its own
    EXPECT_EQ(get(sub), 1);
    EXPECT_EQ(patcher_removedefault(top, m_name), ERR_NONE);
    EXPECT_EQ(get(sub), -1);
    EXPECT_EQ(patcher_removedefault(top, m_name), ERR_GENERIC);
}

TEST_F(PatcherDefaultTest, GetDefaultAtoms_NeverWritesPastTheCallersArray)
{
    t_atom many[6];
    for (long i = 0; i < 6; i++)
        atom_setlong(many + i, i + 10);
    ASSERT_EQ(patcher_setdefault(top, m_name, 6, many), ERR_NONE);
    t_atom room[3];
    atom_setlong(room + 2, -7);
    t_atom *av = room;
    long ac = 2;   // room for two
    ASSERT_EQ(patcher_getdefault_atoms(subsub, m_name, &ac, &av), ERR_NONE);
    EXPECT_EQ(ac, 2);
    EXPECT_EQ(atom_getlong(room + 1), 11);
    EXPECT_EQ(atom_getlong(room + 2), -7);   // untouched
    // Without storage the atoms come in a new block.
    av = nullptr;
    ac = 0;
    ASSERT_EQ(patcher_getdefault_atoms(sub, m_name, &ac, &av), ERR_NONE);
    EXPECT_EQ(ac, 6);
    EXPECT_EQ(atom_getlong(av + 5), 15);
    sysmem_freeptr(av);
    EXPECT_EQ(patcher_getdefault_atoms(other, m_name, &ac, &av), ERR_GENERIC);
}

TEST_F(PatcherDefaultTest, WithoutThePatcherLayerOnlyOwnAndGlobalEntriesCount)
{
    patcher_seam_install(nullptr);
    set(top, 1);
    EXPECT_EQ(get(sub), -1);
    set(PATCHER_DEFAULT_GLOBAL, 5);
    EXPECT_EQ(get(sub), 5);
    EXPECT_EQ(get(top), 1);
}
