#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"
#include "vrchat/avatar_catalog.h"

using namespace orvane;
using orvane::test::TempDir;

namespace {

std::string log_line(const std::string& text) { return "2026.12.17 05:00:00 Log        -  " + text + "\n"; }

void append(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::app);
    out << bytes;
}

AvatarCatalog parse(std::initializer_list<std::string> lines, AvatarCatalog c = {}) {
    for (const auto& l : lines) parse_log_line(c, l);
    return c;
}

struct Follow {
    TempDir dir;
    std::filesystem::path log = dir / "output_log_2026-12-17_05-00-00.txt";
    std::optional<std::filesystem::path> newest = log;
    LogFollower follower;
    AvatarCatalogRecord record;
    bool pass() {
        return catalog_pass(follower, record, [this] { return newest; });
    }
    AvatarCatalog snap() { return catalog_snapshot(record); }
};

}  // namespace

TEST(AvatarCatalogParse, SwitchLines) {
    const auto c = parse({"x [Behaviour] Switching Kiwi to avatar  Cool Cat \r",
                          "x [Behaviour] Switching  to avatar Nobody",             // no player
                          "x [Behaviour] Switching Kiwi to avatar \u3000",          // no avatar
                          "x [Behaviour] Switching Kiwi becomes Cat",               // no separator
                          "x [Behaviour] Switching Pip to avatar A [Behaviour] Switching rest"});  // cut at the repeat
    ASSERT_EQ(c.seen.size(), 2u);
    EXPECT_EQ(c.seen[0], (SeenAvatar{"Pip", "A"}));
    EXPECT_EQ(c.seen[1], (SeenAvatar{"Kiwi", "Cool Cat"}));

    // The same switch again moves to the front; the 301st distinct pair pushes out the oldest.
    auto d = parse({"[Behaviour] Switching Kiwi to avatar Cool Cat"}, c);
    EXPECT_EQ(d.seen.size(), 2u);
    EXPECT_EQ(d.seen[0].player, "Kiwi");
    for (int i = 0; i < 300; ++i) parse_log_line(d, "[Behaviour] Switching P" + std::to_string(i) + " to avatar A");
    EXPECT_EQ(d.seen.size(), 300u);
    EXPECT_EQ(d.seen.front().player, "P299");
    EXPECT_EQ(d.seen.back().player, "P0");
}

TEST(AvatarCatalogParse, PlayersAndLocalPlayer) {
    auto c = parse({"[Behaviour] OnPlayerJoined Kiwi (usr_abc)",
                    "[Behaviour] OnPlayerJoined Pip (usr_def)\r",  // does not end with ")"
                    "[Behaviour] OnPlayerJoined Mo (usr_)",
                    "[Behaviour] OnPlayerJoined  (usr_zzz)",
                    "[Behaviour] OnPlayerJoined Kiwi (usr_new-id )"});
    EXPECT_EQ(c.players, (std::map<std::string, std::string>{{"Kiwi", "usr_new-id"}}));

    // "Loading avatar for" names the local player only right after "Configuring local player".
    parse_log_line(c, "[Behaviour] Loading avatar for Stranger");
    EXPECT_FALSE(c.local_player.has_value());
    parse_log_line(c, "[Behaviour] Configuring local player");
    parse_log_line(c, "[Behaviour] Loading avatar for  Me ");
    EXPECT_EQ(c.local_player, std::optional<std::string>("Me"));
    parse_log_line(c, "[Behaviour] Loading avatar for Other");
    EXPECT_EQ(c.local_player, std::optional<std::string>("Me"));

    parse_log_line(c, "[API] Preforming post login checks for Real Me (usr_1)");
    EXPECT_EQ(c.local_player, std::optional<std::string>("Real Me"));
    parse_log_line(c, "[Behaviour] Switching Real Me to avatar Fox");
    EXPECT_EQ(c.current_avatar_name, std::optional<std::string>("Fox"));
    parse_log_line(c, "[Behaviour] Switching Kiwi to avatar Owl");
    EXPECT_EQ(c.current_avatar_name, std::optional<std::string>("Fox"));
}

TEST(AvatarCatalogParse, AMarkerThatYieldsNothingPassesTheLineOn) {
    const auto c = parse({"[Behaviour] Switching nothing here [Behaviour] OnPlayerJoined Kiwi (usr_abc)"});
    EXPECT_TRUE(c.seen.empty());
    EXPECT_EQ(c.players.at("Kiwi"), "usr_abc");
}

TEST(AvatarCatalog, OwnAvatarsPairIdAndName) {
    AvatarCatalogRecord record;
    set_current_avatar_id(record, "avtr_1");
    EXPECT_TRUE(catalog_snapshot(record).own_avatars.empty());  // no name yet
    {
        auto c = record.lock();
        c->local_player = "Me";
        parse_log_line(*c, "[Behaviour] Switching Me to avatar Fox");
        record_own_avatar(*c);
    }
    EXPECT_EQ(catalog_snapshot(record).own_avatars, (std::vector<SavedAvatar>{{"avtr_1", "Fox"}}));
    set_current_avatar_id(record, "avtr_1");  // the same id: nothing
    set_current_avatar_id(record, "avtr_2");  // a new id with the known name: recorded at once
    EXPECT_EQ(catalog_snapshot(record).own_avatars,
              (std::vector<SavedAvatar>{{"avtr_2", "Fox"}, {"avtr_1", "Fox"}}));
    {
        auto c = record.lock();
        c->current_avatar_name = "  ";
        c->current_avatar_id = "avtr_3";
        record_own_avatar(*c);
        EXPECT_EQ(c->own_avatars.size(), 2u);  // a blank name is never recorded
        c->current_avatar_name = "Name";
        for (int i = 0; i < 100; ++i) {
            c->current_avatar_id = "avtr_x" + std::to_string(i);
            record_own_avatar(*c);
        }
        EXPECT_EQ(c->own_avatars.size(), own_avatars_cap);
        EXPECT_EQ(c->own_avatars.front().id, "avtr_x99");
    }
}

TEST(AvatarCatalogFollow, StartsNearTheEndOfABigLog) {
    Follow f;
    // 5,000,000 bytes: a switch line straddles byte 3,500,000 and must not be parsed half.
    std::string big(3'499'990, 'x');
    big += "\n";
    big += log_line("[Behaviour] Switching Half to avatar Cut");  // starts just before the cut
    big += log_line("[Behaviour] Switching Kiwi to avatar Whole");
    big.append(5'000'000 - big.size() - 1, 'y');
    big += "\n";
    append(f.log, big);
    EXPECT_TRUE(f.pass());
    EXPECT_EQ(f.follower.offset, 5'000'000u);
    auto c = f.snap();
    EXPECT_TRUE(c.log_found);
    EXPECT_EQ(c.log_path, std::optional<std::string>(f.log.string()));
    EXPECT_EQ(c.seen, (std::vector<SeenAvatar>{{"Kiwi", "Whole"}}));

    // A log of 1,000,000 bytes is read from its start, nothing dropped.
    Follow g;
    std::string small = log_line("[Behaviour] Switching First to avatar Line");
    small.append(1'000'000 - small.size() - 1, 'z');
    small += "\n";
    append(g.log, small);
    g.pass();
    EXPECT_EQ(g.snap().seen, (std::vector<SeenAvatar>{{"First", "Line"}}));
}

TEST(AvatarCatalogFollow, ReadsOnlyWhatWasAppendedAndJoinsSplitLines) {
    Follow f;
    EXPECT_TRUE(f.pass());  // the file does not exist yet: nothing read
    append(f.log, log_line("[Behaviour] Switching A to avatar One"));
    f.pass();
    const std::string line = log_line("[Behaviour] Switching Kiwi to avatar Caf\u00e9 Cat");
    const std::size_t cut = line.find("\xC3\xA9") + 1;  // inside the two bytes of "é"
    append(f.log, line.substr(0, cut));
    f.pass();
    EXPECT_EQ(f.snap().seen.size(), 1u);  // half a line: not parsed yet
    append(f.log, line.substr(cut));
    f.pass();
    f.pass();  // nothing new: nothing parsed twice
    const auto c = f.snap();
    EXPECT_EQ(c.seen, (std::vector<SeenAvatar>{{"Kiwi", "Caf\u00e9 Cat"}, {"A", "One"}}));
}

TEST(AvatarCatalogFollow, ShrunkAndNewerLogs) {
    Follow f;
    append(f.log, log_line("[Behaviour] Switching A to avatar One") + log_line("padding padding padding"));
    f.pass();
    // Replaced by a shorter file: read again from its start.
    test::write_file(f.log, log_line("[Behaviour] Switching B to avatar Two"));
    f.pass();
    EXPECT_EQ(f.snap().seen.front(), (SeenAvatar{"B", "Two"}));
    // A newer log takes over; what was collected stays.
    const auto newer = f.dir / "output_log_2026-12-17_06-00-00.txt";
    test::write_file(newer, log_line("[Behaviour] Switching C to avatar Three"));
    f.newest = newer;
    f.pass();
    const auto c = f.snap();
    EXPECT_EQ(c.log_path, std::optional<std::string>(newer.string()));
    EXPECT_EQ(c.seen.size(), 3u);
    // No log at all: the pass says so and keeps what it had.
    f.newest.reset();
    EXPECT_FALSE(f.pass());
    EXPECT_TRUE(f.snap().log_found);
}

TEST(AvatarCatalogFollow, ALineWithoutEndIsDroppedAndItsMemoryGivenBack) {
    Follow f;
    append(f.log, log_line("[Behaviour] Switching A to avatar One"));
    f.pass();
    // 3 MiB with no line feed, over several passes; the line would be a switch if it were read.
    append(f.log, "2026.12.17 05:00:00 Log        -  [Behaviour] Switching Endless to avatar ");
    for (int i = 0; i < 3; ++i) {
        append(f.log, std::string(1 << 20, 'x'));
        f.pass();
        EXPECT_LE(f.follower.carry.capacity(), catalog_max_line_bytes);
    }
    EXPECT_TRUE(f.follower.skip_to_line_end);
    EXPECT_LT(f.follower.carry.capacity(), 64u);  // given back, not kept for later

    // The line ends; the next one is read as usual, the endless one never.
    append(f.log, std::string(1000, 'y') + "\n" + log_line("[Behaviour] Switching B to avatar Two"));
    f.pass();
    EXPECT_EQ(f.snap().seen, (std::vector<SeenAvatar>{{"B", "Two"}, {"A", "One"}}));
    EXPECT_FALSE(f.follower.skip_to_line_end);
    EXPECT_EQ(f.follower.offset, std::filesystem::file_size(f.log));
}

TEST(AvatarCatalogFollow, ALineLongerThanTheCapIsSkippedHoweverItArrives) {
    const std::string marker = "2026.12.17 05:00:00 Log        -  [Behaviour] Switching Long to avatar ";
    const std::string too_long = marker + std::string(catalog_max_line_bytes, 'x') + "\n";
    const std::string just_fits = marker + std::string(catalog_max_line_bytes - marker.size(), 'z') + "\n";
    for (const bool one_piece : {true, false}) {
        SCOPED_TRACE(one_piece ? "in one pass" : "split over passes");
        Follow f;
        if (one_piece) {
            append(f.log, too_long + just_fits + log_line("[Behaviour] Switching B to avatar Two"));
            f.pass();
        } else {
            append(f.log, too_long.substr(0, 1000));
            f.pass();
            append(f.log, too_long.substr(1000) + just_fits.substr(0, 2000));
            f.pass();
            append(f.log, just_fits.substr(2000) + log_line("[Behaviour] Switching B to avatar Two"));
            f.pass();
        }
        const auto seen = f.snap().seen;
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0], (SeenAvatar{"B", "Two"}));
        EXPECT_EQ(seen[1].player, "Long");  // the line of exactly the cap is read
        EXPECT_EQ(seen[1].avatar.size(), catalog_max_line_bytes - marker.size());
    }
}

TEST(AvatarCatalogFollow, ALargeAppendIsReadInPieces) {
    Follow f;
    append(f.log, log_line("[Behaviour] Switching A to avatar One"));
    f.pass();
    std::string lines;
    while (lines.size() < 3 * catalog_read_bytes) lines += log_line("[Network Processing] RPC queued for later");
    lines += log_line("[Behaviour] Switching Last to avatar Z");
    append(f.log, lines);
    f.pass();
    EXPECT_EQ(f.snap().seen.front(), (SeenAvatar{"Last", "Z"}));
    EXPECT_EQ(f.follower.offset, std::filesystem::file_size(f.log));
    EXPECT_TRUE(f.follower.carry.empty());
}
