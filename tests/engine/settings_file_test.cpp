/*
 * Checks how settings turn into JSON text and back, and how that text is kept on disk. The write
 * tests pin the exact text, and the round-trip tests compare settings drawn by a seeded generator
 * with what is read back. The file tests put real files, links, FIFOs and folders into a temporary
 * folder, then look at both the result of a call and what it left on disk. Two of them fork,
 * because a dropped user id or a file size limit must not stay with the test process. The child
 * reports through a pipe or its exit status.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>

#include "engine/settings_file.h"
#include "platform/atomic_file.h"
#include "support/temp_dir.h"
#include "support/config_print.h"

using namespace orvane;
using orvane::test::TempDir;

namespace {

// Without the variable the path is relative, so the tests must then run from the folder that holds
// tests/data.
std::string test_data(const std::string& name) {
    const char* root = std::getenv("ORVANE_TEST_DATA");
    return orvane::test::read_file(std::filesystem::path(root ? root : "tests/data") / name);
}

// Holds no key. The round-trip tests build a keyed one instead, because their generated settings
// carry cookies that must be sealed and opened again.
const CookieProtection no_key;

// The text of one key's line, without indent and comma.
std::string line_of(const std::string& file, const std::string& key) {
    // The line break and the two-space indent tie the match to a top-level key: fields inside a
    // list entry sit deeper, and a line break inside a value is written as an escape, so it cannot
    // match.
    const std::string start = "\n  \"" + key + "\": ";
    const auto at = file.find(start);
    // An absent key gives an empty string, which stays distinct from an empty value, as that is
    // written as two quotes.
    if (at == std::string::npos) return {};
    const auto from = at + start.size();
    std::string line = file.substr(from, file.find('\n', from) - from);
    // The last key of the file has no comma after it. A comma inside a text value is not touched,
    // since such a line ends in a quote.
    if (!line.empty() && line.back() == ',') line.pop_back();
    return line;
}

// Drops the file type bits and keeps the permissions with the setuid, setgid and sticky bits. stat
// follows links, so a link reports its target's mode. If stat fails, the zeroed struct gives 0,
// which equals none of the modes expected below.
mode_t mode_of(const std::filesystem::path& p) {
    struct stat st {};
    stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace

// A change to a default, a key's place or the layout shows up here and needs a new golden file.
TEST(SettingsWrite, DefaultsMatchTheGoldenFile) {
    const std::string golden = test_data("settings/defaults.json");
    // Stops before an empty text can stand in for the golden file.
    ASSERT_FALSE(golden.empty());
    const std::string written = serialise_config(config_defaults(), no_key);
    EXPECT_EQ(written, golden);
    EXPECT_EQ(written.back(), '}');  // no line break after the last brace
    // Those three bytes are the UTF-8 byte order mark, which must not lead the text.
    EXPECT_NE(written.substr(0, 3), "\xEF\xBB\xBF");
    // Reads the stored text, not the one just written, so reader and writer are each held to the
    // same file.
    EXPECT_THAT(config_from_text(golden, no_key), orvane::test::SameConfig(config_defaults()));
}

TEST(SettingsWrite, ListsAndSavedAvatarsLayout) {
    Config c = config_defaults();
    // An empty list stays on one line, while a filled one takes a line per element.
    c.messages.clear();
    // Song comes before Header, so a writer that fell back to a fixed order would fail.
    c.order = {Module::Song, Module::Header, Module::Status, Module::Progress, Module::Lyrics,
               Module::Time, Module::System, Module::Platform, Module::Countdown};
    // One name needs escapes and the other is empty; the empty one must still be written as a
    // field.
    c.avatars = {{"avtr_1", "One \"quoted\""}, {"avtr_2", ""}};
    const std::string text = serialise_config(c, no_key);
    EXPECT_NE(text.find("\n  \"messages\": [],\n"), std::string::npos);
    EXPECT_NE(text.find("\n  \"order\": [\n    \"Song\",\n    \"Header\",\n"), std::string::npos);
    EXPECT_NE(text.find("\n  \"avatars\": [\n"
                        "    {\n"
                        "      \"id\": \"avtr_1\",\n"
                        "      \"name\": \"One \\\"quoted\\\"\"\n"
                        "    },\n"
                        "    {\n"
                        "      \"id\": \"avtr_2\",\n"
                        "      \"name\": \"\"\n"
                        "    }\n"
                        "  ],\n"),
              std::string::npos)
        << text;
}

TEST(SettingsWrite, TextEscapes) {
    const struct {
        std::string value;
        std::string written;
    } cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c/d", R"("a\"b\\c/d")"},
        {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
        {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
        {std::string("nul\0x", 5), R"("nul\u0000x")"},
        {"\u00e9\U0001F600\u2028", "\"\u00e9\U0001F600\u2028\""},
        // Bytes that are no UTF-8 would make the next start drop the whole file.
        {"a\xFF" "b", "\"a\uFFFDb\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        Config config = config_defaults();
        config.title = c.value;
        const std::string text = serialise_config(config, no_key);
        EXPECT_EQ(line_of(text, "title"), c.written);
        // The line check pins the bytes; this one shows that the parser accepts the whole text
        // with them in it.
        EXPECT_TRUE(parse_config(text).ok());
    }
}

// JSON has no word for infinity, so it is written as 1e39. That is beyond the largest float, about
// 3.4e38, and so reads back as infinity with its sign.
TEST(SettingsWrite, FloatsShortestWithAPointOrAnExponent) {
    const struct {
        float value;
        const char* written;
        float read_back;
    } cases[] = {
        {2.0f, "2.0", 2.0f},
        {1.6f, "1.6", 1.6f},
        {10.0f, "10.0", 10.0f},
        {0.1f, "0.1", 0.1f},
        {-0.0f, "-0.0", -0.0f},
        {123456.0f, "123456.0", 123456.0f},
        {1e20f, "1e+20", 1e20f},
        {3.4028235e38f, "3.4028235e+38", 3.4028235e38f},
        {1e-45f, "1e-45", 1e-45f},
        {INFINITY, "1e39", INFINITY},
        {-INFINITY, "-1e39", -INFINITY},
        // Nothing reads back as NaN: the default keeps the file whole.
        {NAN, "2.0", 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        Config config = config_defaults();
        config.interval_secs = c.value;
        const std::string text = serialise_config(config, no_key);
        EXPECT_EQ(line_of(text, "interval_secs"), c.written);
        const auto back = parse_config(text);
        ASSERT_TRUE(back.ok());
        // Compares bits because -0.0f == 0.0f holds, so a lost minus sign would pass an ordinary
        // comparison.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back->interval_secs), std::bit_cast<std::uint32_t>(c.read_back));
    }

    // Every bit pattern but NaN reads back to the same bits.
    std::mt19937 rng(7);
    // Draws 32 random bits and tries again on NaN, which is under half a percent of the patterns.
    // Denormals, infinities and minus zero stay in.
    const auto any_float = [&] {
        float f;
        do f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        while (std::isnan(f));
        return f;
    };
    // Three fields a round make 9000 values, and the fixed seed gives the same ones on each run.
    for (int i = 0; i < 3000; ++i) {
        Config config = config_defaults();
        config.interval_secs = any_float();
        config.quick_hold_secs = any_float();
        config.avatar_height = any_float();
        const auto back = parse_config(serialise_config(config, no_key));
        ASSERT_TRUE(back.ok());
        for (const auto field : {&Config::interval_secs, &Config::quick_hold_secs, &Config::avatar_height})
            ASSERT_EQ(std::bit_cast<std::uint32_t>((*back).*field), std::bit_cast<std::uint32_t>(config.*field))
                << config.*field;
    }
}

namespace {

// Draws a whole Config from one random engine. The values depend on the order of the draws, so a
// draw added in the middle of next() changes what follows it for a given seed. A new setting needs
// a line in next(), or the round-trip tests see it with its initial value alone.
class ConfigGenerator {
public:
    explicit ConfigGenerator(unsigned seed) : rng_(seed) {}

    Config next() {
        Config c;
        c.ip = text();
        // The cast keeps the low 16 bits, so ports from 0 to 65535 come up: a draw of 70000 gives
        // 4464.
        c.port = static_cast<std::uint16_t>(rng_());
        c.interval_secs = real();
        c.notify_sound = flag();
        c.typing_indicator = flag();
        // Shuffling the full list keeps each module exactly once, in a random order.
        c.order.assign(all_modules.begin(), all_modules.end());
        std::shuffle(c.order.begin(), c.order.end(), rng_);
        c.show_header = flag();
        c.title = text();
        c.text_fx = all_text_fx[below(all_text_fx.size())];
        c.show_status = flag();
        // Gives 0 to 4 messages, so the empty list is covered too.
        c.messages.resize(below(5));
        for (auto& m : c.messages) m = text();
        c.rotate_every = static_cast<std::uint32_t>(rng_());
        c.show_music = flag();
        c.show_progress = flag();
        c.show_paused = flag();
        c.show_lyrics = flag();
        c.lyrics_next = flag();
        // Draws with the top bit set become negative, so offsets of both signs are tried:
        // 0xFFFFFFFF gives -1.
        c.lyrics_offset_ms = static_cast<std::int32_t>(rng_());
        c.show_time = flag();
        c.show_clock = flag();
        c.clock_24h = flag();
        c.show_date = flag();
        c.show_uptime = flag();
        c.show_system = flag();
        c.show_cpu = flag();
        c.show_ram = flag();
        c.show_platform = flag();
        c.show_countdown = flag();
        c.countdown_label = text();
        c.countdown_date = text();
        c.quick_hold_secs = real();
        c.accent = all_accents[below(all_accents.size())];
        c.accent_from_art = flag();
        c.invisible_bg = flag();
        c.avatar_height = real();
        c.avatar_live = flag();
        c.avatars.resize(below(5));
        // Braces evaluate left to right, so the id is drawn before the name. Ids may repeat, as
        // text() can return the same string twice, and the list must still come back entry for
        // entry.
        for (auto& a : c.avatars) a = {"avtr_" + text(), text()};
        // About half of the settings have no cookie. The token is drawn just for the others, so
        // the number of draws differs from one Config to the next.
        c.vrc_cookie = flag() ? "" : "auth=authcookie_" + token();
        c.share_avatars = flag();
        c.index_url = text();
        return c;
    }

private:
    std::mt19937 rng_;

    // Uniform from 0 to n - 1. n must be at least 1, as 0 would wrap round to the largest size_t.
    std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
    bool flag() { return rng_() & 1; }
    // One draw in four is a short decimal from 0.0 to 99.9 and one in four lies within a million
    // of zero. The remaining half are raw bit patterns, which reach very large and very small
    // exponents. NaN is left out because it does not equal itself, so the comparison after a round
    // trip would fail.
    float real() {
        switch (below(4)) {
            case 0: return static_cast<float>(below(1000)) / 10.0f;
            case 1: return std::uniform_real_distribution<float>(-1e6f, 1e6f)(rng_);
            default: {
                float f;
                do f = std::bit_cast<float>(static_cast<std::uint32_t>(rng_()));
                while (std::isnan(f));
                return f;
            }
        }
    }
    // Joins 0 to 11 pieces, chosen to need escapes, to look like JSON structure or to take several
    // bytes. Each piece is whole UTF-8: a stray byte would be replaced on writing and the text
    // would not come back equal.
    std::string text() {
        static const char* pieces[] = {"a", "Z", "0", " ", "\"", "\\", "/", "\n", "\t", "\x01", "\x7f", "{", "]",
                                       ",", ":", "\u00e9", "\u00a0", "\u2028", "\U0001F600", "\u3042", "auth="};
        std::string s;
        for (std::size_t n = below(12); n > 0; --n) s += pieces[below(std::size(pieces))];
        return s;
    }
    std::string token() {
        std::string s;
        for (int i = 0; i < 24; ++i) s += static_cast<char>('a' + below(26));
        return s;
    }
};

}  // namespace

// Works on the text in memory, which keeps a thousand cases quick; the next test takes the path
// through the disk.
TEST(SettingsRoundTrip, GeneratedSettingsReadBackEqual) {
    const CookieProtection keyed(*random_cookie_key());
    ConfigGenerator gen(20240611);
    for (int i = 0; i < 1000; ++i) {
        const Config c = gen.next();
        const std::string text = serialise_config(c, keyed);
        const Config back = config_from_text(text, keyed);
        ASSERT_TRUE(back == c) << "case " << i << "\n" << text;
        if (!c.vrc_cookie.empty()) {
            // Looks for the longer "authcookie_" because generated texts may contain "auth=" in
            // their own right.
            ASSERT_EQ(text.find("authcookie_"), std::string::npos);
        }
    }
}

TEST(SettingsRoundTrip, ThroughTheFile) {
    TempDir dir;
    const auto path = dir / "OrvaneChatbox/config-v3.json";
    const CookieProtection keyed(*random_cookie_key());
    ConfigGenerator gen(99);
    // Each round saves over the file before it, so bytes left from a longer earlier file would
    // spoil a later load.
    for (int i = 0; i < 40; ++i) {
        const Config c = gen.next();
        ASSERT_TRUE(save_config(c, keyed, path).ok());
        ASSERT_TRUE(load_config(keyed, path) == c) << "case " << i;
    }
    // Random bits hit an infinity far too rarely to rely on, so both signs are set by hand.
    Config infinite = config_defaults();
    infinite.interval_secs = INFINITY;
    infinite.avatar_height = -INFINITY;
    ASSERT_TRUE(save_config(infinite, keyed, path).ok());
    EXPECT_THAT(load_config(keyed, path), orvane::test::SameConfig(infinite));
}

TEST(SettingsFile, MissingOrUnreadableGivesDefaults) {
    TempDir dir;
    const auto path = dir / "OrvaneChatbox/config-v3.json";
    EXPECT_THAT(load_config(no_key, path), orvane::test::SameConfig(config_defaults()));
    EXPECT_FALSE(std::filesystem::exists(dir / "OrvaneChatbox"));  // loading creates nothing

    std::filesystem::create_directories(path);  // a folder where the file should be
    EXPECT_THAT(load_config(no_key, path), orvane::test::SameConfig(config_defaults()));
    // Saving must report the folder in its way as a failure.
    EXPECT_FALSE(save_config(config_defaults(), no_key, path).ok());
}

TEST(SettingsFile, OnlyABoundedRegularFileIsRead) {
    TempDir dir;
    const auto path = dir / "config-v3.json";

    // A FIFO with no writer: opened without blocking and refused, not waited on for ever.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_TRUE(load_config(no_key, path) == config_defaults());
    std::filesystem::remove(path);

    // A link to an endless device: refused before a byte is read.
    std::filesystem::create_symlink("/dev/zero", path);
    EXPECT_TRUE(load_config(no_key, path) == config_defaults());
    std::filesystem::remove(path);

    // Beyond the size cap (a sparse file: no disk space used).
    orvane::test::write_file(path, R"({"port": 9100})");
    // One byte past the cap, the smallest size that must be refused.
    std::filesystem::resize_file(path, settings_file_max_bytes + 1);
    EXPECT_TRUE(load_config(no_key, path) == config_defaults());

    // A real settings file through a link is read as usual.
    std::filesystem::remove(path);
    orvane::test::write_file(dir / "kept/elsewhere.json", R"({"port": 9100})");
    // A relative target is resolved from the folder the link is in, not from the working
    // directory.
    std::filesystem::create_symlink("kept/elsewhere.json", path);
    EXPECT_EQ(load_config(no_key, path).port, 9100);
}

TEST(SettingsFile, ALinkedFileStaysLinkedAndGetsTheChange) {
    // Settings kept in a dotfiles folder, linked from the settings folder.
    TempDir dir;
    const auto path = dir / "config/OrvaneChatbox/config-v3.json";
    const auto kept = dir / "dotfiles/orvane/config-v3.json";
    Config old_settings = config_defaults();
    old_settings.title = "From dotfiles";
    orvane::test::write_file(kept, serialise_config(old_settings, no_key));
    std::filesystem::create_directories(path.parent_path());
    // The two steps up lead from config/OrvaneChatbox to the temporary folder, and from there down
    // to dotfiles.
    std::filesystem::create_symlink("../../dotfiles/orvane/config-v3.json", path);

    Config changed = load_config(no_key, path);
    EXPECT_EQ(changed.title, "From dotfiles");
    changed.port = 9100;
    ASSERT_TRUE(save_config(changed, no_key, path).ok());
    // A save that renamed its new file over the link itself would leave a regular file here and
    // the dotfiles copy out of date.
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_TRUE(load_config(no_key, kept) == changed);
    // Counts the entries beside the target: the settings file alone, with no temporary file left
    // next to it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(kept.parent_path()), {}), 1);
}

// A start has to tell Missing from Unreadable, although both come with defaults: an unreadable
// file still holds something worth keeping.
TEST(SettingsFile, WhatAStartFound) {
    TempDir dir;
    const auto path = dir / "config-v3.json";
    EXPECT_EQ(read_settings(no_key, path).origin, SettingsOrigin::Missing);
    std::filesystem::create_symlink(dir / "nowhere.json", path);  // a link to nothing yet
    EXPECT_EQ(read_settings(no_key, path).origin, SettingsOrigin::Missing);
    std::filesystem::remove(path);

    orvane::test::write_file(path, R"({"port": 9100})");
    const LoadedSettings read = read_settings(no_key, path);
    EXPECT_EQ(read.origin, SettingsOrigin::Read);
    EXPECT_EQ(read.config.port, 9100);

    // A number given as text, a trailing comma, a byte that is not UTF-8 and an empty file. The
    // last counts as Unreadable, not Missing, because the file exists.
    for (const char* damaged : {R"({"port": "9100"})", R"({"port": 9100,})", "{\"title\": \"\xff\"}", ""}) {
        orvane::test::write_file(path, damaged);
        const LoadedSettings loaded = read_settings(no_key, path);
        EXPECT_EQ(loaded.origin, SettingsOrigin::Unreadable) << damaged;
        EXPECT_TRUE(loaded.config == config_defaults()) << damaged;
    }
    std::filesystem::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(read_settings(no_key, path).origin, SettingsOrigin::Unreadable);
}

TEST(SettingsFile, AnUnreadableFileIsKeptBesideItselfNeverOverAnEarlierOne) {
    TempDir dir;
    const auto path = dir / "config-v3.json";
    const std::string first = R"({"port": "9100", "title": "a typo costs everything"})";
    orvane::test::write_file(path, first);
    // The result has two layers: the outer one tells whether the call failed, the inner one
    // whether there was anything to keep. Hence the double dereference below.
    const auto kept = keep_unreadable_settings(path);
    ASSERT_TRUE(kept.ok()) << kept.error();
    ASSERT_TRUE(kept->has_value());
    EXPECT_EQ(**kept, dir / "config-v3.json.damaged");
    EXPECT_EQ(orvane::test::read_file(**kept), first);
    EXPECT_FALSE(std::filesystem::exists(path));

    // The next damaged file finds the name taken and adds a number.
    orvane::test::write_file(path, "{,}");
    // The first kept file has no number, so counting starts at 2.
    EXPECT_EQ(**keep_unreadable_settings(path), dir / "config-v3.json.damaged-2");
    orvane::test::write_file(path, "[1,]");
    EXPECT_EQ(**keep_unreadable_settings(path), dir / "config-v3.json.damaged-3");
    EXPECT_EQ(orvane::test::read_file(dir / "config-v3.json.damaged"), first);

    // A FIFO moves as it is; nothing there, or a folder, is nothing to keep.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(**keep_unreadable_settings(path), dir / "config-v3.json.damaged-4");
    EXPECT_FALSE(keep_unreadable_settings(path)->has_value());
    std::filesystem::create_directories(path);
    EXPECT_FALSE(keep_unreadable_settings(path)->has_value());
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(SettingsFile, ALinkedUnreadableFileIsKeptBesideItsTargetAndNamedPlainly) {
    TempDir dir;
    // The temporary folder may itself be reached through a link. The kept file is named by its
    // resolved path, so the expected names start from the resolved folder.
    const auto real = std::filesystem::weakly_canonical(dir.path());
    const auto path = dir / "settings/config-v3.json";
    orvane::test::write_file(dir / "dotfiles/orvane.json", "{oops}");
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::create_symlink("../dotfiles/orvane.json", path);
    EXPECT_EQ(read_settings(no_key, path).origin, SettingsOrigin::Unreadable);
    EXPECT_EQ(**keep_unreadable_settings(path), real / "dotfiles/orvane.json.damaged");
    EXPECT_EQ(orvane::test::read_file(dir / "dotfiles/orvane.json.damaged"), "{oops}");
    EXPECT_TRUE(std::filesystem::is_symlink(path));  // the link stays for the next save

    // The settings folder itself a link, deeper than where it appears: ".." leaves the folder it
    // points to, so only the resolved path names the kept file (a merely tidied one would not).
    const auto linked = dir / "appdata/OrvaneChatbox/config-v3.json";
    std::filesystem::create_directories(dir / "appdata");
    std::filesystem::create_directories(dir / "real/a/b");
    // Two steps up from real/a/b end in real, so the target is real/dotfiles/orvane.json. Tidying
    // the path as text would go up from appdata/OrvaneChatbox and name dotfiles/orvane.json, a
    // different place.
    std::filesystem::create_symlink(dir / "real/a/b", dir / "appdata/OrvaneChatbox");
    orvane::test::write_file(dir / "real/dotfiles/orvane.json", "{oops}");
    std::filesystem::create_symlink("../../dotfiles/orvane.json", linked);
    const auto kept = **keep_unreadable_settings(linked);
    EXPECT_EQ(kept, real / "real/dotfiles/orvane.json.damaged");
    EXPECT_EQ(orvane::test::read_file(kept), "{oops}");

    // A link to a device is itself what is kept, and named as the link.
    std::filesystem::remove(path);
    std::filesystem::create_symlink("/dev/zero", path);
    EXPECT_EQ(read_settings(no_key, path).origin, SettingsOrigin::Unreadable);
    EXPECT_EQ(**keep_unreadable_settings(path), real / "settings/config-v3.json.damaged");
    // The link itself was moved, so the kept name is still a link and not a copy of what the
    // device gives.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "settings/config-v3.json.damaged"));
}

// The port is valid here, yet it is dropped with the rest: one bad value costs the whole file.
// Loading does not move the file either; setting it aside takes a separate call to
// keep_unreadable_settings.
TEST(SettingsFile, DamagedFileGivesDefaultsAndIsLeftAlone) {
    TempDir dir;
    const auto path = dir / "config-v3.json";
    const std::string damaged = R"({"port": 9001, "title": "kept?", "text_fx": "bold"})";
    orvane::test::write_file(path, damaged);
    EXPECT_THAT(load_config(no_key, path), orvane::test::SameConfig(config_defaults()));
    EXPECT_EQ(orvane::test::read_file(path), damaged);
}

TEST(SettingsFile, PrivateFolderAndFile) {
    TempDir dir;
    const auto folder = dir / "config-home/OrvaneChatbox";
    const auto path = folder / "config-v3.json";
    ASSERT_TRUE(save_config(config_defaults(), no_key, path).ok());
    // Both folders are made by the save, and the outer one must be as private as the inner one.
    EXPECT_EQ(mode_of(dir / "config-home"), 0700u);
    EXPECT_EQ(mode_of(folder), 0700u);
    EXPECT_EQ(mode_of(path), 0600u);
    EXPECT_EQ(orvane::test::read_file(path), serialise_config(config_defaults(), no_key));

    // A file left readable by others is replaced by a private one.
    chmod(path.c_str(), 0644);
    Config changed = config_defaults();
    changed.port = 9100;
    ASSERT_TRUE(save_config(changed, no_key, path).ok());
    EXPECT_EQ(mode_of(path), 0600u);
    EXPECT_THAT(load_config(no_key, path), orvane::test::SameConfig(changed));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);  // no temporary file left
}

// A regular file in the middle of the path stops even root from making the folder, so this needs
// no change of user.
TEST(SettingsFile, FolderThatCannotBeMade) {
    TempDir dir;
    orvane::test::write_file(dir / "blocker", "a file, not a folder");
    const auto status = save_config(config_defaults(), no_key, dir / "blocker/OrvaneChatbox/config-v3.json");
    EXPECT_FALSE(status.ok());
}

TEST(SettingsFile, AFailedSaveSaysWhy) {
    // A folder the user may not write to (as root, the save runs as "nobody").
    TempDir dir;
    const auto folder = dir / "read-only";
    std::filesystem::create_directories(folder);
    // Lets another user pass through the temporary folder, so that the refusal comes from the
    // read-only folder inside it.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    // The user id is given up in a child, since a process that drops root this way cannot take it
    // back for the tests that follow.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group goes first: once the user id is no longer root, setgid would be refused. Exit
        // code 2 marks a failed switch and trips the status check below.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        const Status status = save_config(config_defaults(), no_key, folder / "config-v3.json");
        const std::string reason = status ? "saved" : std::string(failure_reason(status.error()));
        (void)!write(pipe_fds[1], reason.data(), reason.size());
        // Leaves without running destructors, so the child does not clean up the temporary folder
        // that the parent is still using.
        _exit(0);
    }
    // The parent's own write end must be closed, or read would wait for ever if the child ended
    // without writing.
    close(pipe_fds[1]);
    char buf[256] = {};
    const ssize_t n = read(pipe_fds[0], buf, sizeof buf - 1);
    close(pipe_fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A failed read returns -1, which becomes an empty string here and so a plain mismatch.
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0), "Permission denied");

    // The leading step and path are cut off and the system's reason stays; a message without such
    // a prefix comes back whole.
    EXPECT_EQ(failure_reason("create /x/.config-v3.json.AbC123: No space left on device"), "No space left on device");
    EXPECT_EQ(failure_reason("/x is not a folder"), "/x is not a folder");
}

TEST(SettingsFile, FailedWriteLeavesTheOldFileWhole) {
    TempDir dir;
    const auto path = dir / "OrvaneChatbox/config-v3.json";
    Config old_settings = config_defaults();
    old_settings.avatars = {{"avtr_keep", "Keep me"}};
    ASSERT_TRUE(save_config(old_settings, no_key, path).ok());
    const std::string old_bytes = orvane::test::read_file(path);

    Config bigger = old_settings;
    // 500 messages of 40 bytes make 20000 bytes of text, far past the 1024 the child may write.
    bigger.messages.assign(500, std::string(40, 'x'));

    // A child process whose files may not grow past 1 KiB: the write fails part way, as on a full disk.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Going past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
        // the write return an error that save_config can report.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(save_config(bigger, no_key, path).ok() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);  // the failure is reported

    EXPECT_EQ(orvane::test::read_file(path), old_bytes);
    EXPECT_THAT(load_config(no_key, path), orvane::test::SameConfig(old_settings));
    // The partly written new file must be gone as well.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1);

    // The limit ended with the child. The same save now succeeds, so the failed one left nothing
    // behind that blocks it.
    ASSERT_TRUE(save_config(bigger, no_key, path).ok());
    EXPECT_THAT(load_config(no_key, path), orvane::test::SameConfig(bigger));
}

// APPDATA wins whenever it is set, even to an empty value, which gives a relative path and not the
// home folder. XDG_CONFIG_HOME counts only as an absolute path; empty or relative, it gives way to
// .config under HOME.
TEST(SettingsFile, Location) {
    using Env = std::map<std::string, std::string>;
    const struct {
        Env env;
        std::string expected;
    } cases[] = {
        {{{"APPDATA", "/roaming"}, {"XDG_CONFIG_HOME", "/xdg"}, {"HOME", "/home/u"}},
         "/roaming/OrvaneChatbox/config-v3.json"},
        {{{"APPDATA", ""}, {"HOME", "/home/u"}}, "OrvaneChatbox/config-v3.json"},
        {{{"XDG_CONFIG_HOME", "/xdg"}, {"HOME", "/home/u"}}, "/xdg/OrvaneChatbox/config-v3.json"},
        {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.config/OrvaneChatbox/config-v3.json"},
        {{{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/home/u"}}, "/home/u/.config/OrvaneChatbox/config-v3.json"},
        {{{"HOME", "/home/u"}}, "/home/u/.config/OrvaneChatbox/config-v3.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Keeps an unset variable (no value) apart from one set to an empty string, a difference
        // the APPDATA cases depend on.
        const auto lookup = [&](const char* name) -> std::optional<std::string> {
            const auto it = c.env.find(name);
            if (it == c.env.end()) return std::nullopt;
            return it->second;
        };
        EXPECT_EQ(config_path(lookup).string(), c.expected);
    }
    // Without HOME the account's home folder is used.
    const auto no_home = [](const char*) -> std::optional<std::string> { return std::nullopt; };
    // The account's home folder differs between machines, so just the end of the path is checked.
    EXPECT_TRUE(config_path(no_home).string().ends_with("/.config/OrvaneChatbox/config-v3.json"));
}
