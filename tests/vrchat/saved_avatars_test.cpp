/*
 * Checks how avatars the user has worn are merged into the saved list, and how entries are removed
 * and ids shortened for display. The catalog keeps own avatars newest first, while the unsaved
 * ones are returned oldest first, so that putting each at the front of the saved list restores the
 * newest-first order. The merge object remembers the ids it has handled, so one object must be
 * kept for the whole run, or removed avatars would come back.
 */
#include "vrchat/saved_avatars.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

AvatarCatalog catalog_with(std::vector<SavedAvatar> own_newest_first) {
    AvatarCatalog c;
    c.own_avatars = std::move(own_newest_first);
    return c;
}

// Beta is skipped by id although its name changed, and the third entry has only blanks for a name.
// Gamma and Delta remain and come back in reverse.
TEST(SavedAvatars, UnsavedOwnAvatarsOldestFirstSkippingSavedIdsAndBlankNames) {
    const AvatarCatalog catalog = catalog_with({{"avtr_c", "Gamma"},
                                                {"avtr_b", "Beta renamed"},
                                                {"avtr_a", " \u3000\t"},
                                                {"avtr_d", "Delta"}});
    const std::vector<SavedAvatar> saved = {{"avtr_b", "Beta"}, {"avtr_x", "Other"}};
    const std::vector<SavedAvatar> expected = {{"avtr_d", "Delta"}, {"avtr_c", "Gamma"}};
    EXPECT_EQ(unsaved_own_avatars(catalog, saved), expected);
    EXPECT_TRUE(unsaved_own_avatars(AvatarCatalog{}, saved).empty());
}

// Ids are compared exactly, including case, so "avtr_B" matches neither remaining entry. An
// unknown id leaves the list as it was.
TEST(SavedAvatars, RemoveDropsEveryEntryWithExactlyThatId) {
    std::vector<SavedAvatar> saved = {{"avtr_a", "A"}, {"avtr_b", "B"}, {"avtr_a", "A again"}, {"AVTR_B", "b"}};
    remove_saved_avatar(saved, "avtr_a");
    EXPECT_EQ(saved, (std::vector<SavedAvatar>{{"avtr_b", "B"}, {"AVTR_B", "b"}}));
    remove_saved_avatar(saved, "avtr_zzz");
    remove_saved_avatar(saved, "avtr_B");
    EXPECT_EQ(saved.size(), 2u);
}

// Counts characters, not bytes: the emoji takes one of the eight places and leaves seven for
// letters. Only the lower-case prefix is stripped before counting, so "AVTR_123" itself fills all
// eight.
TEST(SavedAvatars, ShortIdTakesEightWholeCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"avtr_12345678-abcd-ef", "avtr_12345678"},
        {"xyz", "avtr_xyz"},
        {"avtr_", "avtr_"},
        {"", "avtr_"},
        {"AVTR_1234567890", "avtr_AVTR_123"},
        {"avtr_\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", "avtr_\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"},
        {"avtr_\U0001F600abcdefghij", "avtr_\U0001F600abcdefg"},
    };
    for (const auto& [id, expected] : cases) EXPECT_EQ(short_avatar_id(id), expected) << id;
}

TEST(OwnAvatarMerge, NewestOwnAvatarFirstAndEachMergedOncePerRun) {
    OwnAvatarMerge merge;
    std::vector<SavedAvatar> saved = {{"avtr_saved", "Saved"}};
    AvatarCatalog catalog = catalog_with({{"avtr_new", "New"}, {"avtr_old", "Old"}, {"avtr_saved", "Saved too"}});
    merge.apply(catalog, saved);
    EXPECT_EQ(saved, (std::vector<SavedAvatar>{{"avtr_new", "New"}, {"avtr_old", "Old"}, {"avtr_saved", "Saved"}}));

    // The user removes a merged avatar and one that was saved before: both stay removed.
    remove_saved_avatar(saved, "avtr_new");
    remove_saved_avatar(saved, "avtr_saved");
    // "avtr_saved" was not inserted by the first merge, yet it was noted as handled there, which
    // is what keeps it out now.
    merge.apply(catalog, saved);
    merge.apply(catalog, saved);
    EXPECT_EQ(saved, (std::vector<SavedAvatar>{{"avtr_old", "Old"}}));

    // An avatar worn later in the run is still merged, once.
    catalog.own_avatars.insert(catalog.own_avatars.begin(), {"avtr_later", "Later"});
    merge.apply(catalog, saved);
    EXPECT_EQ(saved.front(), (SavedAvatar{"avtr_later", "Later"}));
    EXPECT_EQ(saved.size(), 2u);
}

// A blank name must not mark the id as handled, or the avatar would stay missing once its name
// arrives.
TEST(OwnAvatarMerge, BlankNamedOwnAvatarWaitsForItsName) {
    OwnAvatarMerge merge;
    std::vector<SavedAvatar> saved;
    AvatarCatalog catalog = catalog_with({{"avtr_a", "  "}});
    merge.apply(catalog, saved);
    EXPECT_TRUE(saved.empty());
    catalog.own_avatars[0].name = "Named now";
    merge.apply(catalog, saved);
    EXPECT_EQ(saved, (std::vector<SavedAvatar>{{"avtr_a", "Named now"}}));
}

TEST(OwnAvatarMerge, TheListIsCutToItsFirst120) {
    OwnAvatarMerge merge;
    std::vector<SavedAvatar> saved;
    for (int i = 0; i < 130; ++i) saved.push_back({"avtr_" + std::to_string(i), "n"});
    merge.apply(catalog_with({{"avtr_own", "Own"}}), saved);
    ASSERT_EQ(saved.size(), saved_avatars_cap);
    EXPECT_EQ(saved.front().id, "avtr_own");
    // The own avatar takes the first of 120 places, leaving 119 for numbers 0 to 118. The cut
    // falls at the old end.
    EXPECT_EQ(saved.back().id, "avtr_118");
}

}  // namespace
}  // namespace orvane
