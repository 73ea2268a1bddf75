// Runs under dbus-run-session: mpv with the mpv-mpris plugin is the player on that private bus,
// beside small players of the test's own that send what mpv never does.
#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "sources/media_watcher.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

using namespace orvane;
using namespace orvane::test;
using namespace std::chrono_literals;

namespace {
// mpv offers no MPRIS interface of its own, so the tests that start it need this plugin at this
// path.
constexpr const char* mpris_plugin = "/usr/lib/mpv-mpris/mpris.so";

// Three tagged one-minute tracks and a cover image beside them, which mpv-mpris names as the art.
class Tracks {
public:
    // The tests create their Tracks before any mpv, so the player is destroyed first and never
    // outlives the directory it plays from.
    Tracks() {
        const char* names[] = {"One", "Two", "Three"};
        for (int i = 0; i < 3; ++i) {
            const auto file = (dir_ / ("track" + std::to_string(i + 1) + ".flac")).string();
            // sox makes the sound itself (-n means no input file): 60 s of a sine tone at 300, 400
            // or 500 Hz. The low rate and single channel keep the files small.
            const int rc = run_command({"sox", "-n", "-r", "8000", "-c", "1", "--comment",
                                        std::string("TITLE=Song ") + names[i], "--comment", "ARTIST=Test Artist",
                                        "--comment", "ALBUM=Test Album", file, "synth", "60", "sine",
                                        std::to_string(300 + 100 * i)});
            // EXPECT and not ASSERT, because ASSERT returns from the function with a value, which
            // a constructor does not allow.
            EXPECT_EQ(rc, 0) << "sox";
            files_.push_back(file);
        }
        EXPECT_EQ(run_command({"convert", "-size", "16x16", "xc:#3366cc", (dir_ / "cover.png").string()}), 0);
        cover_ = read_file(dir_ / "cover.png");
    }
    const std::vector<std::string>& files() const { return files_; }
    const std::string& cover() const { return cover_; }

private:
    TempDir dir_;
    std::vector<std::string> files_;
    std::string cover_;
};

// mpv on the given files with more options (later ones win), e.g. "--pause".
std::unique_ptr<ChildProcess> start_mpv(std::vector<std::string> files, std::vector<std::string> options = {}) {
    // The null audio output plays without a sound device, and --no-config keeps the user's own
    // settings out. With --keep-open mpv stays on the last file instead of quitting at its end.
    std::vector<std::string> argv = {"mpv",       "--no-config",     "--no-video",    "--ao=null",
                                     "--idle=no", "--keep-open=yes", "--no-terminal", std::string("--script=") + mpris_plugin};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), files.begin(), files.end());
    return std::make_unique<ChildProcess>(argv);
}
// Passes all three files as one playlist, which gives Next and Previous somewhere to go.
std::unique_ptr<ChildProcess> start_mpv(const Tracks& tracks) { return start_mpv(tracks.files()); }

// The MPRIS players on the bus, by name.
std::vector<std::string> mpris_players() {
    sd_bus* bus = nullptr;
    std::vector<std::string> out;
    if (sd_bus_open_user(&bus) < 0) return out;
    sd_bus_message* reply = nullptr;
    char** names = nullptr;
    if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames",
                           nullptr, &reply, "") >= 0 &&
        sd_bus_message_read_strv(reply, &names) >= 0 && names) {
        // sd-bus hands over both the array and each string in it, so each name is freed once it
        // has been looked at and the array after the loop.
        for (char** n = names; *n; ++n) {
            if (std::string_view(*n).starts_with("org.mpris.MediaPlayer2.")) out.emplace_back(*n);
            std::free(*n);
        }
        std::free(names);
    }
    sd_bus_message_unref(reply);
    sd_bus_flush_close_unref(bus);
    // Sorted so that the first entry is the one the session prefers among equal players, and so
    // that tests can index the list.
    std::sort(out.begin(), out.end());
    return out;
}

// Reads the property `member` (a text) of the player, or calls the method `member` of
// org.mpris.MediaPlayer2.Player when `method`; the property's value, or "?" on failure.
std::string player_call(const std::string& name, const char* member, bool method = false) {
    sd_bus* bus = nullptr;
    // The question mark marks a failure and cannot be mistaken for a method that worked, which
    // gives an empty text.
    std::string out = "?";
    if (sd_bus_open_user(&bus) >= 0) {
        const char* path = "/org/mpris/MediaPlayer2";
        const char* iface = "org.mpris.MediaPlayer2.Player";
        char* value = nullptr;
        if (method) {
            if (sd_bus_call_method(bus, name.c_str(), path, iface, member, nullptr, nullptr, "") >= 0) out.clear();
        } else if (sd_bus_get_property_string(bus, name.c_str(), path, iface, member, nullptr, &value) >= 0 && value) {
            out = value;
        }
        std::free(value);
    }
    sd_bus_flush_close_unref(bus);
    return out;
}

// Each MPRIS player on the bus with its status, for failure messages.
std::string players_on_bus() {
    std::string out;
    // Gives for example "org.mpris.MediaPlayer2.mpv Playing; ", or an empty text when no player is
    // there.
    for (const auto& name : mpris_players()) out += name + " " + player_call(name, "PlaybackStatus") + "; ";
    return out;
}

// A small MPRIS player of the test's own on the bus: it answers the property calls of
// org.mpris.MediaPlayer2.Player with what the test set, including values mpv never sends.
class BusPlayer {
public:
    struct State {
        std::string status = "Playing";
        // Appends the {sv} entries of Metadata.
        std::function<int(sd_bus_message*)> metadata = [](sd_bus_message* m) {
            return sd_bus_message_append(m, "{sv}", "xesam:title", "s", "Bus song");
        };
        // MPRIS counts in microseconds, so this is 5 s.
        std::optional<std::int64_t> position = 5'000'000;  // none: the player has no Position
        bool position_in_get_all = true;                   // else only a Get of Position answers
    };

    BusPlayer(std::string name, State state) : name_("org.mpris.MediaPlayer2." + std::move(name)), state_(std::move(state)) {
        // Each step needs the one before it, so the chain stops at the first failure. The thread
        // starts only when all have worked; from then on it alone works the connection, since an
        // sd-bus connection must not be used by two threads at once.
        ok_ = sd_bus_open_user(&bus_) >= 0 && sd_bus_request_name(bus_, name_.c_str(), 0) >= 0 &&
              sd_bus_add_object(bus_, &slot_, "/org/mpris/MediaPlayer2", &BusPlayer::on_call, this) >= 0;
        if (ok_) thread_ = std::thread([this] { serve(); });
    }
    ~BusPlayer() {
        // The thread must be joined before the slot and the connection are released, because it
        // may still be answering a call. It notices the flag within about 50 ms, the longest it
        // waits. Closing the connection then takes the name off the bus.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        sd_bus_slot_unref(slot_);
        sd_bus_flush_close_unref(bus_);
    }
    // The bus callback and the thread both hold this object's address, so a copy would leave them
    // pointing at the wrong one.
    BusPlayer(const BusPlayer&) = delete;
    BusPlayer& operator=(const BusPlayer&) = delete;

    bool ok() const { return ok_; }
    const std::string& name() const { return name_; }
    // Called from the test's thread while the serving thread may be building an answer, hence the
    // lock. No change signal is sent, so a reader learns of the new status only when it asks
    // again.
    void set_status(std::string status) {
        std::lock_guard lock(mutex_);
        state_.status = std::move(status);
    }

private:
    void serve() {
        while (!stop_) {
            // One call handles one piece of work, so it is repeated while it reports progress.
            // Only then does the thread wait, for at most 50,000 microseconds, before it looks at
            // the stop flag again.
            if (sd_bus_process(bus_, nullptr) > 0) continue;
            sd_bus_wait(bus_, 50'000);
        }
    }

    // sd-bus takes a plain function, so this one turns the pointer given to sd_bus_add_object back
    // into the player.
    static int on_call(sd_bus_message* m, void* self, sd_bus_error*) {
        return static_cast<BusPlayer*>(self)->answer(m);
    }

    int answer(sd_bus_message* m) {
        std::lock_guard lock(mutex_);
        const char* props = "org.freedesktop.DBus.Properties";
        if (sd_bus_message_is_method_call(m, props, "Get")) {
            const char* iface = nullptr;
            const char* property = nullptr;
            if (sd_bus_message_read(m, "ss", &iface, &property) < 0) return -EINVAL;
            const std::string_view p = property;
            if (p == "PlaybackStatus") return sd_bus_reply_method_return(m, "v", "s", state_.status.c_str());
            // Without a position the call falls through to the unknown-property error, which is
            // how a player lacking Position answers.
            if (p == "Position" && state_.position) return sd_bus_reply_method_return(m, "v", "x", *state_.position);
            return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_UNKNOWN_PROPERTY, "no %s", property);
        }
        // Zero tells sd-bus that the message was not handled here, so it answers other calls
        // itself. The end of this method returns 1 for a call that was answered and a negative
        // number for an error.
        if (!sd_bus_message_is_method_call(m, props, "GetAll")) return 0;
        sd_bus_message* reply = nullptr;
        int r = sd_bus_message_new_method_return(m, &reply);
        // Each step runs only while r is not negative, so the first error is kept and the steps
        // after it are skipped.
        if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "{sv}");
        if (r >= 0) r = sd_bus_message_append(reply, "{sv}", "PlaybackStatus", "s", state_.status.c_str());
        // Left out either because the player has no position or because the test wants it given by
        // Get alone, which makes the reader ask a second time.
        if (r >= 0 && state_.position && state_.position_in_get_all)
            r = sd_bus_message_append(reply, "{sv}", "Position", "x", *state_.position);
        if (r >= 0) r = sd_bus_message_append(reply, "{sv}", "CanPlay", "b", 1);  // one the reader skips
        // The value of Metadata is itself a dictionary filled by a callback, so it cannot go into
        // one append. The entry, its variant and the inner array are opened by hand and the
        // callback writes in between.
        if (r >= 0) r = sd_bus_message_open_container(reply, 'e', "sv");
        if (r >= 0) r = sd_bus_message_append(reply, "s", "Metadata");
        if (r >= 0) r = sd_bus_message_open_container(reply, 'v', "a{sv}");
        if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "{sv}");
        if (r >= 0) r = state_.metadata(reply);
        // Closes the four containers still open, from the inside out: the inner array, the
        // variant, the entry and the outer array.
        for (int i = 0; i < 4 && r >= 0; ++i) r = sd_bus_message_close_container(reply);
        if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
        sd_bus_message_unref(reply);
        return r < 0 ? r : 1;
    }

    std::string name_;
    std::mutex mutex_;
    State state_;
    sd_bus* bus_ = nullptr;
    sd_bus_slot* slot_ = nullptr;
    bool ok_ = false;
    // Atomic because the destructor sets it on one thread while serve() reads it on another.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The watcher keeps using the session and the state, so both are declared before it: they are
// built first and destroyed last.
struct Watching {
    std::unique_ptr<MediaSession> session;
    MediaStateRecord state;
    MediaWatcher watcher;
    explicit Watching(MprisOptions options = {})
        : session(make_mpris_session(std::move(options))), watcher(*session, state) {}

    std::optional<MediaSnapshot> cycle() {
        watcher.cycle();
        return state.snapshot().snapshot;
    }
    // Whether the readings come to show `title`; a failure says what the last one showed.
    ::testing::AssertionResult shows(const std::string& title) {
        // Declared outside the lambda so that the last reading is still there for the failure
        // message after the tries have run out.
        std::optional<MediaSnapshot> last;
        // Each try runs a whole watcher cycle on this thread, so waiting for a title is also what
        // moves the watcher on.
        if (eventually([&] {
                last = cycle();
                return last && last->title == title;
            }))
            return ::testing::AssertionSuccess();
        if (!last) return ::testing::AssertionFailure() << "nothing playing, players: " << players_on_bus();
        return ::testing::AssertionFailure() << "showing \"" << last->title << "\" "
                                             << (last->playing ? "playing" : "paused") << ", players: " << players_on_bus();
    }
};
}  // namespace

TEST(MprisWatcher, NoPlayerOnTheBusIsNothingPlaying) {
    ASSERT_TRUE(std::getenv("DBUS_SESSION_BUS_ADDRESS")) << "run under dbus-run-session";
    Watching w;
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(w.cycle());
    // Finding no player is an ordinary result, not a fault of the bus, so the connection must
    // survive all three cycles.
    EXPECT_TRUE(w.session->connected());
}

TEST(MprisWatcher, ReadsTheTrackItsArtAndPause) {
    Tracks tracks;
    auto mpv = start_mpv(tracks);
    Watching w;
    ASSERT_TRUE(w.shows("Song One")) << mpv->output();
    auto snap = w.cycle();
    EXPECT_EQ(snap->artist, "Test Artist");
    EXPECT_EQ(snap->album, "Test Album");
    EXPECT_EQ(snap->track_key, make_track_key("Song One", "Test Artist"));
    EXPECT_EQ(snap->duration, 60s);
    EXPECT_TRUE(snap->playing);
    // The track is playing, so its position depends on how long mpv took to start. Only the upper
    // bound is certain.
    EXPECT_LE(snap->position, 60s);
    ASSERT_TRUE(snap->album_art);
    EXPECT_EQ(std::string(snap->album_art->begin(), snap->album_art->end()), tracks.cover());
    // Several cycles have run by now, but the art was read at the first attempt and then kept.
    EXPECT_EQ(w.watcher.art_attempts(), 1);

    w.watcher.carry_out(MediaCommand::PlayPause);
    ASSERT_TRUE(eventually([&] { return !w.cycle()->playing; }));
    const auto paused = w.cycle();
    // Long enough for a running track to move on visibly, so an equal position afterwards shows
    // that it is really paused. The estimate from playback_position() must not add the elapsed
    // time either.
    std::this_thread::sleep_for(300ms);
    const auto later = w.cycle();
    ASSERT_TRUE(later);
    EXPECT_FALSE(later->playing);
    EXPECT_EQ(later->position, paused->position);
    EXPECT_EQ(playback_position(*later), later->position);
    EXPECT_EQ(later->album_art, snap->album_art);  // kept, not read again

    w.watcher.carry_out(MediaCommand::PlayPause);
    EXPECT_TRUE(eventually([&] { return w.cycle()->playing; }));
}

TEST(MprisWatcher, SpawnedWatcherCarriesOutTheWindowsCommands) {
    Tracks tracks;
    auto mpv = start_mpv(tracks);
    auto handle = spawn_media_watcher();
    ASSERT_TRUE(handle.ok());
    auto shows = [&](const std::string& title) {
        return eventually([&] {
            auto s = handle->state->snapshot().snapshot;
            // Also waits for the art, so a title whose cover has not been loaded yet does not
            // count as shown.
            return s && s->title == title && s->album_art;
        });
    };
    ASSERT_TRUE(shows("Song One")) << mpv->output();
    // The next command is sent only after the effect of the last one has been waited for, so the
    // walk One, Two, Three, Two is fixed and does not depend on how fast mpv reacts.
    handle->commands.send(MediaCommand::Next);
    EXPECT_TRUE(shows("Song Two"));
    handle->commands.send(MediaCommand::Next);
    EXPECT_TRUE(shows("Song Three"));
    handle->commands.send(MediaCommand::Previous);
    EXPECT_TRUE(shows("Song Two"));
    handle->commands.send(MediaCommand::PlayPause);
    EXPECT_TRUE(eventually([&] {
        auto s = handle->state->snapshot().snapshot;
        return s && !s->playing;
    }));
    mpv->stop();
    // Once mpv is gone its name leaves the bus, and the watcher must clear the snapshot rather
    // than keep the last song.
    EXPECT_TRUE(eventually([&] { return !handle->state->snapshot().snapshot; }));
}

TEST(MprisWatcher, AHungPlayerCannotStallTheReadings) {
    // A second connection owns a player name and never answers a call.
    sd_bus* hung = nullptr;
    ASSERT_GE(sd_bus_open_user(&hung), 0);
    // The name sorts before mpv's, so the hung player comes first in the order of names. Nothing
    // processes this connection, so a call to it ends only by its timeout.
    ASSERT_GE(sd_bus_request_name(hung, "org.mpris.MediaPlayer2.aaa_hung", 0), 0);

    MprisOptions options;
    options.call_timeout = 300ms;
    Watching w(options);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(w.cycle());  // only the hung player: nothing playing
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);  // far below sd-bus's own 25 s

    Tracks tracks;
    auto mpv = start_mpv(tracks);
    // The hung player is still on the bus here and is released only at the end, so mpv has to be
    // found in spite of it.
    EXPECT_TRUE(w.shows("Song One")) << mpv->output();
    sd_bus_flush_close_unref(hung);
}

// Metadata builders for the small players: one {sv} entry each.
template <class... Values>
std::function<int(sd_bus_message*)> entries(std::function<int(sd_bus_message*)> first, Values... more) {
    // Captures by value, because the returned function runs long after the arguments of this call
    // are gone.
    return [=](sd_bus_message* m) {
        // Runs the builders in the order given. After the first error the others are skipped and
        // that error is returned, so the caller never sends a half-built dictionary.
        int r = first(m);
        ((r = r < 0 ? r : more(m)), ...);
        return r;
    };
}
std::function<int(sd_bus_message*)> text(const char* key, const char* value) {
    // Only the pointers are kept, not the characters, so key and value must outlive the function.
    // The callers pass string literals.
    return [=](sd_bus_message* m) { return sd_bus_message_append(m, "{sv}", key, "s", value); };
}
template <class T>
std::function<int(sd_bus_message*)> number(const char* key, const char* type, T value) {
    // The append takes variable arguments and trusts the type text for their size, so T must match
    // it: "i" needs a 32-bit integer, "x" or "t" a 64-bit one, "d" a double.
    return [=](sd_bus_message* m) { return sd_bus_message_append(m, "{sv}", key, type, value); };
}
std::function<int(sd_bus_message*)> texts(const char* key, std::vector<std::string> values) {
    return [=](sd_bus_message* m) {
        // An array of unknown length does not fit one append call, so the entry, the variant and
        // the array are opened by hand, and the three closes below undo them in reverse.
        int r = sd_bus_message_open_container(m, 'e', "sv");
        if (r >= 0) r = sd_bus_message_append(m, "s", key);
        if (r >= 0) r = sd_bus_message_open_container(m, 'v', "as");
        if (r >= 0) r = sd_bus_message_open_container(m, 'a', "s");
        for (const auto& v : values)
            if (r >= 0) r = sd_bus_message_append(m, "s", v.c_str());
        for (int i = 0; i < 3 && r >= 0; ++i) r = sd_bus_message_close_container(m);
        return r;
    };
}

TEST(MprisSession, ValuesOfTypesMpvNeverSends) {
    using namespace std::chrono;
    struct Case {
        const char* name;
        BusPlayer::State state;
        // Expected: none when the reading fails.
        std::optional<std::string> artist;
        Duration duration{};
        Duration position{};
    };
    auto with = [](std::function<int(sd_bus_message*)> metadata, std::optional<std::int64_t> position = 5'000'000,
                   bool in_get_all = true) {
        BusPlayer::State s;
        // Each case gets a title besides its own entry, since the reading is checked for "Bus
        // song" whatever else is odd about it.
        s.metadata = entries(text("xesam:title", "Bus song"), std::move(metadata));
        s.position = position;
        s.position_in_get_all = in_get_all;
        return s;
    };
    const double nan = std::nan("");
    // Lengths are microseconds, so 150e6 gives 150 s. The value 4,000,000,000 is above the largest
    // signed 32-bit number and would turn negative if read as one. UINT64_MAX is cut to INT64_MAX
    // / 1000, the most microseconds that still fit once multiplied by 1000. A length that is
    // negative, text or not a number becomes 0 and the reading still succeeds.
    const Case cases[] = {
        {"length as a double", with(number("mpris:length", "d", 150e6)), "", 150s, 5s},
        {"length as a 32-bit integer", with(number("mpris:length", "i", std::int32_t{30'000'000})), "", 30s, 5s},
        {"length as an unsigned 32-bit integer", with(number("mpris:length", "u", std::uint32_t{4'000'000'000u})), "",
         4000s, 5s},
        {"length as an unsigned 64-bit integer", with(number("mpris:length", "t", std::uint64_t{90'000'000})), "", 90s,
         5s},
        {"length beyond what nanoseconds hold", with(number("mpris:length", "t", UINT64_MAX)), "",
         duration_cast<Duration>(microseconds(INT64_MAX / 1000)), 5s},
        {"length not a number", with(number("mpris:length", "d", nan)), "", 0s, 5s},
        {"length negative", with(number("mpris:length", "x", std::int64_t{-5})), "", 0s, 5s},
        {"length as text", with(text("mpris:length", "180000000")), "", 0s, 5s},
        {"artist as one string", with(text("xesam:artist", "Solo Artist")), "Solo Artist", 0s, 5s},
        {"artists joined", with(texts("xesam:artist", {"A", "B", "C"})), "A, B, C", 0s, 5s},
        {"artist of another type", with(number("xesam:artist", "i", std::int32_t{7})), "", 0s, 5s},
        {"position only when asked for", with(number("mpris:length", "x", std::int64_t{60'000'000}), 12'000'000, false),
         "", 60s, 12s},
        {"no position at all", with(number("mpris:length", "x", std::int64_t{60'000'000}), std::nullopt), std::nullopt},
    };
    auto session = make_mpris_session();
    ASSERT_TRUE(session->connect());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a name of its own (bus0, bus1 and so on), and the player leaves the bus
        // at the end of its turn. The session stays the same for all cases.
        BusPlayer player("bus" + std::to_string(n++), c.state);
        ASSERT_TRUE(player.ok());
        const auto reading = session->read(player.name());
        // Only the case without any position expects a failure: neither GetAll nor Get gives one
        // there. An odd length or artist must not spoil the reading.
        ASSERT_EQ(reading.ok(), c.artist.has_value()) << (reading.ok() ? "read" : reading.error());
        if (!reading) continue;
        EXPECT_EQ(reading->title, "Bus song");
        EXPECT_EQ(reading->artist, *c.artist);
        EXPECT_EQ(reading->duration, c.duration);
        EXPECT_EQ(reading->position, c.position);
        EXPECT_TRUE(reading->playing);
    }
}

TEST(MprisSession, APlayingPlayerWinsStoppedOnesCountAsNothing) {
    BusPlayer::State stopped;
    stopped.status = "Stopped";
    BusPlayer::State paused;
    paused.status = "Paused";
    // The names sort in the opposite order to the preference, stopped first and playing last, so
    // taking the first name on the bus would fail the test.
    BusPlayer first("aaa_stopped", stopped);
    BusPlayer second("bbb_paused", paused);
    // Held by pointer so that it can leave the bus in the middle of the test.
    auto third = std::make_unique<BusPlayer>("ccc_playing", BusPlayer::State{});
    ASSERT_TRUE(first.ok() && second.ok() && third->ok());
    auto session = make_mpris_session();
    ASSERT_TRUE(session->connect());
    EXPECT_EQ(session->current_player().value(), std::optional<std::string>(third->name()));
    third->set_status("Paused");  // both paused: the one that sorts first
    EXPECT_EQ(session->current_player().value(), std::optional<std::string>(second.name()));
    third.reset();
    second.set_status("Stopped");
    // The call succeeds with an empty result: no usable player is not an error, which is why
    // value() can be taken here.
    EXPECT_EQ(session->current_player().value(), std::nullopt);  // only stopped players: nothing
    second.set_status("");  // a status outside MPRIS counts as nothing too
    EXPECT_EQ(session->current_player().value(), std::nullopt);
}

TEST(MprisWatcher, SeveralRealPlayersThePlayingOneIsShown) {
    Tracks tracks;
    auto wait_for_players = [](std::size_t n) { return eventually([&] { return mpris_players().size() == n; }); };
    // Started one after another, so the paused one gets the plain name and sorts first.
    auto paused = start_mpv({tracks.files()[0]}, {"--pause"});
    ASSERT_TRUE(wait_for_players(1)) << paused->output();
    ASSERT_EQ(mpris_players()[0], "org.mpris.MediaPlayer2.mpv");
    auto playing = start_mpv({tracks.files()[1]});
    ASSERT_TRUE(wait_for_players(2)) << playing->output();
    // The third player's name is not known in advance, so the two names are kept and the third is
    // found as the one not among them.
    const auto two = mpris_players();
    // The third is stopped through MPRIS once it plays (an mpv started idle may report Playing).
    auto stopped = start_mpv({tracks.files()[2]}, {"--idle=yes"});
    ASSERT_TRUE(wait_for_players(3)) << stopped->output();
    std::string third;
    for (const auto& name : mpris_players())
        if (std::find(two.begin(), two.end(), name) == two.end()) third = name;
    ASSERT_TRUE(eventually([&] { return player_call(third, "PlaybackStatus") == "Playing"; }));
    ASSERT_EQ(player_call(third, "Stop", true), "");
    ASSERT_TRUE(eventually([&] { return player_call(third, "PlaybackStatus") == "Stopped"; }));

    Watching w;
    // The paused player sorts first but the second one is playing, so showing Song Two proves that
    // playing outranks the order of names.
    ASSERT_TRUE(w.shows("Song Two"));
    EXPECT_TRUE(w.cycle()->playing);

    // Paused too: now the first paused one by name.
    w.watcher.carry_out(MediaCommand::PlayPause);
    ASSERT_TRUE(w.shows("Song One"));
    EXPECT_FALSE(w.cycle()->playing);

    // Only the stopped one is left: nothing is playing.
    paused->stop();
    playing->stop();
    // Waits for both names to leave the bus, so that an empty reading afterwards can only mean
    // that the stopped player is being ignored.
    ASSERT_TRUE(wait_for_players(1));
    EXPECT_TRUE(eventually([&] { return !w.cycle(); })) << players_on_bus();
}
