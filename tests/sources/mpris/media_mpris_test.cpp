// Runs under dbus-run-session: mpv with the mpv-mpris plugin is the player on that private bus.
#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "sources/media_watcher.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/temp_dir.h"

using namespace orvane;
using namespace orvane::test;
using namespace std::chrono_literals;

namespace {
constexpr const char* mpris_plugin = "/usr/lib/mpv-mpris/mpris.so";

// Three tagged one-minute tracks and a cover image beside them, which mpv-mpris names as the art.
class Tracks {
public:
    Tracks() {
        const char* names[] = {"One", "Two", "Three"};
        for (int i = 0; i < 3; ++i) {
            const auto file = (dir_ / ("track" + std::to_string(i + 1) + ".flac")).string();
            const int rc = run_command({"sox", "-n", "-r", "8000", "-c", "1", "--comment",
                                        std::string("TITLE=Song ") + names[i], "--comment", "ARTIST=Test Artist",
                                        "--comment", "ALBUM=Test Album", file, "synth", "60", "sine",
                                        std::to_string(300 + 100 * i)});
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

std::unique_ptr<ChildProcess> start_mpv(const Tracks& tracks) {
    std::vector<std::string> argv = {"mpv",       "--no-config",     "--no-video",      "--ao=null",
                                     "--idle=no", "--keep-open=yes", "--no-terminal",
                                     std::string("--script=") + mpris_plugin};
    for (const auto& f : tracks.files()) argv.push_back(f);
    return std::make_unique<ChildProcess>(argv);
}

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
    bool shows(const std::string& title) {
        return eventually([&] {
            auto s = cycle();
            return s && s->title == title;
        });
    }
};
}  // namespace

TEST(MprisWatcher, NoPlayerOnTheBusIsNothingPlaying) {
    ASSERT_TRUE(std::getenv("DBUS_SESSION_BUS_ADDRESS")) << "run under dbus-run-session";
    Watching w;
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(w.cycle());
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
    EXPECT_LE(snap->position, 60s);
    ASSERT_TRUE(snap->album_art);
    EXPECT_EQ(std::string(snap->album_art->begin(), snap->album_art->end()), tracks.cover());
    EXPECT_EQ(w.watcher.art_attempts(), 1);

    w.watcher.carry_out(MediaCommand::PlayPause);
    ASSERT_TRUE(eventually([&] { return !w.cycle()->playing; }));
    const auto paused = w.cycle();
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
            return s && s->title == title && s->album_art;
        });
    };
    ASSERT_TRUE(shows("Song One")) << mpv->output();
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
    EXPECT_TRUE(eventually([&] { return !handle->state->snapshot().snapshot; }));
}

TEST(MprisWatcher, AHungPlayerCannotStallTheReadings) {
    // A second connection owns a player name and never answers a call.
    sd_bus* hung = nullptr;
    ASSERT_GE(sd_bus_open_user(&hung), 0);
    ASSERT_GE(sd_bus_request_name(hung, "org.mpris.MediaPlayer2.aaa_hung", 0), 0);

    MprisOptions options;
    options.call_timeout = 300ms;
    Watching w(options);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(w.cycle());  // only the hung player: nothing playing
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);  // far below sd-bus's own 25 s

    Tracks tracks;
    auto mpv = start_mpv(tracks);
    EXPECT_TRUE(w.shows("Song One")) << mpv->output();
    sd_bus_flush_close_unref(hung);
}
