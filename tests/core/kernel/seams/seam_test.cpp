// Seams: a table of null slots until one is installed, install hands back the
// table it replaces, and the seam list sees which slots an installed table
// fills.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kernel/seams/seam.h"

namespace {

struct t_probe_seam {
    long (*answer)(long x);
    void (*tell)(const char *text);
};
inline constexpr const char *k_probe_seam_slots[] = {"answer", "tell"};
ZUN_SEAM_DECLARE(probe, t_probe_seam)

} // namespace

namespace {
ZUN_SEAM_DEFINE(probe, t_probe_seam, k_probe_seam_slots)

long twice(long x)
{
    return 2 * x;
}

const t_probe_seam k_half_filled = {twice, nullptr};

// The probe's entry in the seam list.
t_seam_info probe_info()
{
    t_seam_info found{};
    seam_list_each(
        [](const t_seam_info &info, void *arg) {
            if (std::string(info.name) == "probe")
                *static_cast<t_seam_info *>(arg) = info;
        },
        &found);
    return found;
}

TEST(Seam, IsEmptyUntilInstalledAndHandsBackWhatItReplaces)
{
    EXPECT_EQ(probe_seam().answer, nullptr);
    EXPECT_EQ(probe_seam().tell, nullptr);
    EXPECT_EQ(probe_seam_install(&k_half_filled), nullptr);
    ASSERT_NE(probe_seam().answer, nullptr);
    EXPECT_EQ(probe_seam().answer(21), 42);
    EXPECT_EQ(probe_seam_install(nullptr), &k_half_filled);
    EXPECT_EQ(probe_seam().answer, nullptr);
}

TEST(Seam, TheListNamesEachSlotAndTellsWhichAreFilled)
{
    t_seam_info info = probe_info();
    ASSERT_NE(info.name, nullptr);
    ASSERT_EQ(info.count, 2u);
    EXPECT_STREQ(info.slots[0], "answer");
    EXPECT_STREQ(info.slots[1], "tell");
    EXPECT_FALSE(seam_slot_filled(info, 0));   // nothing installed
    probe_seam_install(&k_half_filled);
    EXPECT_TRUE(seam_slot_filled(info, 0));
    EXPECT_FALSE(seam_slot_filled(info, 1));
    EXPECT_FALSE(seam_slot_filled(info, 2));   // past the last slot
    probe_seam_install(nullptr);
}

} // namespace
