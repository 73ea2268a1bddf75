/*
 * Checks how the VRChat log folder and the newest log in it are found, using temporary folders
 * laid out like a Steam install or a user profile. The library list parser is tested on text
 * alone; the folder search then reads such a list from disk, and the log search picks a file by
 * name and write time. Home and profile are passed in through LogLocation, so the real ones of the
 * machine play no part.
 */
#include <gtest/gtest.h>

#include "platform/vrchat_logs.h"
#include "support/temp_dir.h"

using namespace orvane;
using namespace orvane::test;
namespace fs = std::filesystem;

namespace {
// Has to stay relative: joining an absolute path with "/" would replace the library folder in
// front of it.
const char* proton_logs = "steamapps/compatdata/438100/pfx/drive_c/users/steamuser/AppData/LocalLow/VRChat/VRChat";

// The time is set after the write, because writing would move it to the present again.
void touch(const fs::path& file, fs::file_time_type when) {
    write_file(file, "log");
    fs::last_write_time(file, when);
}
}  // namespace

TEST(SteamLibraries, PathsFromLibraryFolders) {
    const std::string vdf = R"("libraryfolders"
{
	"0"
	{
		"path"		"/home/u/.local/share/Steam"
		"label"		""
		"apps"
		{
			"438100"		"123456"
		}
	}
	// a comment
	"1"
	{
		"PATH"		"/mnt/games/Steam \"Library\""
		"contentid"		"42"
	}
	"2" { "path" "D:\\SteamLibrary" }
}
)";
    EXPECT_EQ(steam_library_paths(vdf), (std::vector<std::string>{"/home/u/.local/share/Steam",
                                                                  "/mnt/games/Steam \"Library\"", "D:\\SteamLibrary"}));
    // The older form lists the extra libraries by number directly.
    EXPECT_EQ(steam_library_paths("\"LibraryFolders\" { \"TimeNextStatsReport\" \"1\" \"1\" \"/mnt/old\" }"),
              (std::vector<std::string>{"/mnt/old"}));
    for (const char* broken : {"", "}", "\"libraryfolders\" { \"0\" { \"path\"", "\"a\" \"unterminated", "{{{{"})
        EXPECT_TRUE(steam_library_paths(broken).empty()) << broken;
}

TEST(VrchatLogFolder, UserProfileFirstThenTheFirstSteamLibraryWithTheGame) {
    TempDir home;
    TempDir games;
    const fs::path listed = games.path() / "SteamLibrary";
    // Library 0 is the install itself and has no game folder yet, so the search must go on to
    // library 1.
    write_file(home / ".local/share/Steam/steamapps/libraryfolders.vdf",
               "\"libraryfolders\" { \"0\" { \"path\" \"" + (home.path() / ".local/share/Steam").string() +
                   "\" } \"1\" { \"path\" \"" + listed.string() + "\" } }");
    fs::create_directories(listed / proton_logs);

    LogLocation where{std::nullopt, home.path().string()};
    EXPECT_EQ(vrchat_log_folder(where), listed / proton_logs);
    // An install that holds the game itself comes before the libraries it lists.
    fs::create_directories(home.path() / ".var/app/com.valvesoftware.Steam/.local/share/Steam" / proton_logs);
    EXPECT_EQ(vrchat_log_folder(where), home.path() / ".var/app/com.valvesoftware.Steam/.local/share/Steam" / proton_logs);
    // The earlier folders stay in place, so each new one has to win by rank and not because it is
    // the only match.
    fs::create_directories(home.path() / ".steam/steam" / proton_logs);
    EXPECT_EQ(vrchat_log_folder(where), home.path() / ".steam/steam" / proton_logs);

    where.userprofile = "/profile";
    // Nothing here creates /profile: a given profile decides the answer without the folder having
    // to exist.
    EXPECT_EQ(vrchat_log_folder(where), fs::path("/profile/AppData/LocalLow/VRChat/VRChat"));
    TempDir empty_home;
    EXPECT_FALSE(vrchat_log_folder(LogLocation{std::nullopt, empty_home.path().string()}));
    EXPECT_FALSE(vrchat_log_folder(LogLocation{}));
}

TEST(NewestOutputLog, OnlyOutputLogTextFilesNewestWins) {
    TempDir profile;
    const fs::path folder = profile.path() / "AppData/LocalLow/VRChat/VRChat";
    // An hour back, so that the offsets of up to five minutes still lie in the past.
    const auto t0 = fs::file_time_type::clock::now() - std::chrono::hours(1);
    touch(folder / "output_log_.txt", t0);
    touch(folder / "output_log_2024-01-01_10-00-00.txt", t0 + std::chrono::minutes(1));
    // Newer, but not matching: capital O, other extension, case of the extension, a prefix only.
    touch(folder / "Output_log_later.txt", t0 + std::chrono::minutes(5));
    touch(folder / "output_log_later.log", t0 + std::chrono::minutes(5));
    touch(folder / "output_log_later.TXT", t0 + std::chrono::minutes(5));
    // Lacks the underscore after "log", which the name must have.
    touch(folder / "output_log.txt", t0 + std::chrono::minutes(5));
    const LogLocation where{profile.path().string(), std::nullopt};
    EXPECT_EQ(newest_output_log(where), folder / "output_log_2024-01-01_10-00-00.txt");
    // The decoys are still newer than the file that is left, so a match on one of them would show
    // here.
    fs::remove(folder / "output_log_2024-01-01_10-00-00.txt");
    EXPECT_EQ(newest_output_log(where), folder / "output_log_.txt");  // the bare name matches too

    EXPECT_FALSE(newest_output_log(LogLocation{(profile.path() / "nobody").string(), std::nullopt}));
    EXPECT_FALSE(newest_output_log(LogLocation{}));
}

TEST(NewestOutputLog, OnEqualTimesTheEntryListedLaterWins) {
    TempDir folder;
    const auto t = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const char* name : {"output_log_a.txt", "output_log_b.txt", "output_log_c.txt"}) touch(folder / name, t);
    fs::path last_listed;
    // Directory order is not specified, so the expected file is found by listing the unchanged
    // folder, not by assuming that "c" comes last.
    for (const auto& e : fs::directory_iterator(folder.path())) last_listed = e.path();
    EXPECT_EQ(newest_output_log_in(folder.path()), last_listed);
}
