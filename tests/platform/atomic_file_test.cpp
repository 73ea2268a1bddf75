/*
 * Checks where a file replacement lands when the given path is a symbolic link. replace_target
 * names the path to write: a link leading to a regular file, or to nothing yet, gives its final
 * target, while a link to a device, a folder or itself gives the link's own path. The replace_file
 * tests then show the same choice on disk, along with the file mode and the absence of leftover
 * temporary files.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/atomic_file.h"
#include "support/temp_dir.h"

using namespace orvane;
using orvane::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Counts the direct children of the folder, links included, without descending. A temporary file
// left behind would raise the count.
std::size_t entries(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}));
}

}  // namespace

TEST(ReplaceTarget, LinksToRegularFilesAreFollowed) {
    TempDir dir;
    const auto link = dir / "settings/config-v3.json";
    fs::create_directories(dir / "settings");
    test::write_file(dir / "dotfiles/orvane.json", "old");

    EXPECT_EQ(replace_target(link), link);  // nothing there yet: the path itself

    fs::create_symlink("../dotfiles/orvane.json", link);  // relative to the link's folder
    // Both sides are normalised because the result may still contain the link's dot-dot part,
    // which would differ as text from the plain path.
    EXPECT_EQ(fs::weakly_canonical(replace_target(link)), fs::weakly_canonical(dir / "dotfiles/orvane.json"));

    // A chain of links ends at its last target.
    fs::create_symlink(link, dir / "outer.json");
    // Two hops: outer.json leads to settings/config-v3.json, whose relative target must be
    // resolved from settings, not from the folder holding outer.json.
    EXPECT_EQ(fs::weakly_canonical(replace_target(dir / "outer.json")),
              fs::weakly_canonical(dir / "dotfiles/orvane.json"));

    // A link to nothing yet names the file to make.
    fs::create_symlink(dir / "dotfiles/new.json", dir / "dangling.json");
    // Compared exactly, since this link stores a full path with no dot-dot part to normalise.
    EXPECT_EQ(replace_target(dir / "dangling.json"), dir / "dotfiles/new.json");
}

TEST(ReplaceTarget, AnythingButARegularFileIsNotFollowed) {
    TempDir dir;
    fs::create_directories(dir / "a folder");
    const struct {
        const char* name;
        fs::path target;
    } cases[] = {
        {"device", "/dev/zero"},
        {"folder", dir / "a folder"},
        {"loop", dir / "loop"},  // a link to itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path link = dir / c.name;
        fs::create_symlink(c.target, link);
        // For the loop, following the link would never reach a file, so the path itself has to
        // come back rather than an error or an endless walk.
        EXPECT_EQ(replace_target(link), link);
    }
    EXPECT_EQ(replace_target(dir / "a folder"), dir / "a folder");
}

TEST(ReplaceFile, ALinkStaysALinkAndItsTargetIsReplacedInItsOwnFolder) {
    TempDir dir;
    const auto link = dir / "settings/config-v3.json";
    const auto target = dir / "dotfiles/orvane.json";
    test::write_file(target, "old");
    fs::create_directories(link.parent_path());
    fs::create_symlink("../dotfiles/orvane.json", link);

    // Renaming a new file onto the link's path would turn the link into a regular file and leave
    // the target old. The new content therefore has to take the place of the target.
    ASSERT_TRUE(replace_file(link, "new", 0600).ok());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(test::read_file(target), "new");
    EXPECT_EQ(test::read_file(link), "new");
    EXPECT_EQ(entries(dir / "dotfiles"), 1u);  // no temporary file left beside the target
    EXPECT_EQ(entries(dir / "settings"), 1u);
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and keeps the permission and special bits, so
    // an extra bit such as group read would fail the comparison.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // A link to nothing yet: the file it names is made.
    fs::create_symlink(dir / "dotfiles/later.json", dir / "later.json");
    ASSERT_TRUE(replace_file(dir / "later.json", "made", 0600).ok());
    EXPECT_TRUE(fs::is_symlink(dir / "later.json"));
    EXPECT_EQ(test::read_file(dir / "dotfiles/later.json"), "made");
}

TEST(ReplaceFile, ALinkToADeviceIsReplacedItself) {
    TempDir dir;
    fs::create_symlink("/dev/null", dir / "config-v3.json");
    ASSERT_TRUE(replace_file(dir / "config-v3.json", "file", 0600).ok());
    EXPECT_FALSE(fs::is_symlink(dir / "config-v3.json"));
    EXPECT_EQ(test::read_file(dir / "config-v3.json"), "file");
    // The device node must survive: a process with enough rights could otherwise have swapped it
    // for a regular file.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}
