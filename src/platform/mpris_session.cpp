// MPRIS (org.mpris.MediaPlayer2) over sd-bus. Only the media watcher's thread touches the connection.
#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "base/text.h"
#include "platform/media_session.h"

namespace orvane {

namespace {
constexpr const char* player_path = "/org/mpris/MediaPlayer2";
constexpr const char* player_iface = "org.mpris.MediaPlayer2.Player";
// The trailing dot matters: a bus name must continue after it to count as a player.
constexpr std::string_view player_prefix = "org.mpris.MediaPlayer2.";

// Frees what a failed call put into the error on every return path. Each call gets its own object,
// so one player's error never mixes with the next one's.
struct BusError {
    sd_bus_error e = SD_BUS_ERROR_NULL;
    ~BusError() { sd_bus_error_free(&e); }
};

// Holds the reference to a reply. Strings read from the reply point into it, so it must outlive
// them; a call that failed leaves m null, which unref accepts.
struct Message {
    sd_bus_message* m = nullptr;
    ~Message() { sd_bus_message_unref(m); }
};

// Prefers the D-Bus error name and message; with none set, the negative return code stands in, so
// r = -107 from ListNames reads "ListNames: -107".
Error call_error(const char* what, int r, const BusError& err) {
    std::string text = what;
    text += ": ";
    if (sd_bus_error_is_set(&err.e)) {
        text += err.e.name ? err.e.name : "";
        if (err.e.message) {
            text += " ";
            text += err.e.message;
        }
    } else {
        text += std::to_string(r);
    }
    return make_error(text);
}

// The signature inside the variant at the current position; empty when there is none.
std::string_view variant_contents(sd_bus_message* m) {
    char type = 0;
    const char* contents = nullptr;
    // Peeking does not move the read position, so a reader can choose its path by type first. The
    // result points into memory of the message, so callers compare or copy it before reading on.
    if (sd_bus_message_peek_type(m, &type, &contents) < 0 || type != 'v' || !contents) return {};
    return contents;
}

// The strings of a strv that sd-bus allocated, which is freed.
std::vector<std::string> take_strv(char** strv) {
    std::vector<std::string> out;
    if (!strv) return out;
    // The array ends at a null pointer, and each string is an allocation of its own beside the
    // array's.
    for (char** s = strv; *s; ++s) {
        out.emplace_back(*s);
        std::free(*s);
    }
    std::free(strv);
    return out;
}

// Readers of one variant at the current position; a value of another type is skipped and gives
// nothing. A negative number is a malformed message.
int read_variant_string(sd_bus_message* m, std::optional<std::string>& out) {
    const std::string_view sig = variant_contents(m);
    // An object path is taken as text too. Skipping still consumes the variant, which lets the
    // caller leave the dictionary entry cleanly.
    if (sig != "s" && sig != "o") return sd_bus_message_skip(m, "v");
    const char* s = nullptr;
    // Reading a "v" takes the signature of its contents as an extra argument before the target.
    // The string belongs to the message and is therefore copied.
    const int r = sd_bus_message_read(m, "v", sig == "s" ? "s" : "o", &s);
    if (r >= 0 && s) out = s;
    return r;
}

// Accepts a list or one plain string, which becomes a list of one; any other type leaves the list
// as it was.
int read_variant_strings(sd_bus_message* m, std::vector<std::string>& out) {
    const std::string_view sig = variant_contents(m);
    if (sig == "s") {
        std::optional<std::string> one;
        const int r = read_variant_string(m, one);
        if (one) out.push_back(*one);
        return r;
    }
    if (sig != "as") return sd_bus_message_skip(m, "v");
    int r = sd_bus_message_enter_container(m, 'v', "as");
    if (r < 0) return r;
    char** strv = nullptr;
    r = sd_bus_message_read_strv(m, &strv);
    // Taken before r is checked, so strings are freed on failure too; a null array gives an empty
    // list.
    out = take_strv(strv);
    if (r < 0) return r;
    return sd_bus_message_exit_container(m);
}

// Integers of any width, and doubles (some players send the length as one).
int read_variant_int(sd_bus_message* m, std::optional<std::int64_t>& out) {
    const std::string_view sig = variant_contents(m);
    // The numeric types have one-letter signatures, so a longer one such as "as" cannot be a
    // number.
    if (sig.size() != 1) return sd_bus_message_skip(m, "v");
    const char t = sig[0];
    // Entering and skipping need a null-terminated signature, which a view does not promise.
    const char contents[2] = {t, '\0'};
    int r = sd_bus_message_enter_container(m, 'v', contents);
    if (r < 0) return r;
    switch (t) {
        case 'x': {
            std::int64_t v;
            if ((r = sd_bus_message_read_basic(m, t, &v)) >= 0) out = v;
            break;
        }
        // A value of 2^63 or more becomes INT64_MAX instead of wrapping to a negative number.
        case 't': {
            std::uint64_t v;
            if ((r = sd_bus_message_read_basic(m, t, &v)) >= 0)
                out = v > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(v);
            break;
        }
        case 'i': {
            std::int32_t v;
            if ((r = sd_bus_message_read_basic(m, t, &v)) >= 0) out = v;
            break;
        }
        case 'u': {
            std::uint32_t v;
            if ((r = sd_bus_message_read_basic(m, t, &v)) >= 0) out = v;
            break;
        }
        case 'd': {
            double v;
            // The comparison v == v drops NaN. Casting a double outside the int64 range is
            // undefined, so values from 9.2e18 up, just below 2^63, saturate, and likewise on the
            // negative side.
            if ((r = sd_bus_message_read_basic(m, t, &v)) >= 0 && v == v)
                out = v >= 9.2e18 ? INT64_MAX : v <= -9.2e18 ? INT64_MIN : static_cast<std::int64_t>(v);
            break;
        }
        default:
            // The variant is already entered here, so only its contents are skipped; leaving it
            // below requires that they are consumed.
            r = sd_bus_message_skip(m, contents);
    }
    if (r < 0) return r;
    return sd_bus_message_exit_container(m);
}

// Microseconds as a Duration, saturated so that nanoseconds cannot overflow.
Duration micros(std::int64_t us) {
    // The limit is 9223372036854775 microseconds; times 1000 that still fits in 64 bits. INT64_MAX
    // comes out as this limit, and INT64_MIN as its negative.
    constexpr std::int64_t limit = INT64_MAX / 1000;
    return std::chrono::microseconds(std::clamp(us, -limit, limit));
}

// The Metadata dictionary (a{sv}) inside its variant.
int read_metadata(sd_bus_message* m, PlayerReading& reading) {
    int r = sd_bus_message_enter_container(m, 'v', "a{sv}");
    if (r < 0) return r;
    if ((r = sd_bus_message_enter_container(m, 'a', "{sv}")) < 0) return r;
    // Entering gives 0 at the end of the array and a negative number on a malformed message, so
    // the check after the loop tells the two apart.
    while ((r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
        const char* key = nullptr;
        if ((r = sd_bus_message_read(m, "s", &key)) < 0) return r;
        const std::string_view k = key ? key : "";
        std::optional<std::string> s;
        if (k == "xesam:title") {
            r = read_variant_string(m, s);
            if (s) reading.title = *s;
        } else if (k == "xesam:album") {
            r = read_variant_string(m, s);
            if (s) reading.album = *s;
        } else if (k == "mpris:artUrl") {
            r = read_variant_string(m, s);
            if (s) reading.art_url = *s;
        } else if (k == "xesam:artist") {
            std::vector<std::string> artists;
            r = read_variant_strings(m, artists);
            reading.artist = join(artists, ", ");
        } else if (k == "mpris:length") {
            std::optional<std::int64_t> us;
            r = read_variant_int(m, us);
            // A length of zero or less leaves the duration at 0, which stands for no length given.
            if (us && *us > 0) reading.duration = micros(*us);
        } else {
            // The value of an unknown key must still be consumed, or leaving the entry would fail.
            r = sd_bus_message_skip(m, "v");
        }
        if (r < 0) return r;
        if ((r = sd_bus_message_exit_container(m)) < 0) return r;
    }
    if (r < 0) return r;
    if ((r = sd_bus_message_exit_container(m)) < 0) return r;
    return sd_bus_message_exit_container(m);
}

// Owns one bus connection. Player calls fail with "not connected" until connect succeeds, while
// read_art works without it.
class MprisSession final : public MediaSession {
public:
    explicit MprisSession(MprisOptions options) : options_(std::move(options)) {}
    ~MprisSession() override { disconnect(); }

    // A connection lost underneath leaves bus_ set, so the pointer alone is not enough.
    bool connected() override { return bus_ && sd_bus_is_open(bus_) > 0; }

    Status connect() override {
        // Drops the previous connection first, so calling connect again neither leaks it nor keeps
        // it after a failure.
        disconnect();
        sd_bus* bus = nullptr;
        int r;
        if (options_.bus_address.empty()) {
            r = sd_bus_open_user(&bus);
        } else {
            r = sd_bus_new(&bus);
            if (r >= 0) r = sd_bus_set_address(bus, options_.bus_address.c_str());
            // Makes sd-bus register with the bus daemon as a client, which sd_bus_open_user does
            // by itself. It has to be set before the start.
            if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
            if (r >= 0) r = sd_bus_start(bus);
        }
        // sd-bus counts in microseconds: the default 2000 ms becomes 2000000.
        if (r >= 0)
            r = sd_bus_set_method_call_timeout(
                bus, static_cast<std::uint64_t>(std::chrono::microseconds(options_.call_timeout).count()));
        if (r < 0) {
            sd_bus_unref(bus);
            return make_error("session bus: " + std::to_string(r));
        }
        // Set only after every step succeeded, so a half-built connection is never kept.
        bus_ = bus;
        return ok_status();
    }

    void disconnect() override {
        // Sends what is still queued, closes and returns null, so a second disconnect does
        // nothing.
        if (bus_) bus_ = sd_bus_flush_close_unref(bus_);
    }

    Result<std::optional<std::string>> current_player() override {
        if (!bus_) return make_error("not connected");
        BusError err;
        Message reply;
        int r = sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                   "ListNames", &err.e, &reply.m, "");
        if (r < 0) return call_error("ListNames", r, err);
        char** strv = nullptr;
        r = sd_bus_message_read_strv(reply.m, &strv);
        std::vector<std::string> players = take_strv(strv);
        if (r < 0) return make_error("ListNames: malformed reply");
        std::erase_if(players, [](const std::string& name) { return !name.starts_with(player_prefix); });
        // The bus promises no order of names; sorting keeps the choice the same from one call to
        // the next.
        std::sort(players.begin(), players.end());
        // With player a paused and b playing, b wins although a sorts first; if b is stopped, a is
        // given.
        std::optional<std::string> paused;
        for (const auto& player : players) {
            // A player that fails to answer is passed over; it cannot be the current one.
            BusError perr;
            char* status = nullptr;
            if (sd_bus_get_property_string(bus_, player.c_str(), player_path, player_iface, "PlaybackStatus",
                                           &perr.e, &status) < 0)
                continue;
            const std::string s = status ? status : "";
            // The status string is allocated for the caller, so it is copied and freed before
            // either return or the next player.
            std::free(status);
            if (s == "Playing") return std::optional<std::string>(player);
            if (s == "Paused" && !paused) paused = player;
        }
        return paused;
    }

    // One GetAll brings status, position and metadata together, so they describe the same moment.
    // Missing status or metadata is an error, while a missing position gets a second call.
    Result<PlayerReading> read(const std::string& player) override {
        if (!bus_) return make_error("not connected");
        BusError err;
        Message reply;
        int r = sd_bus_call_method(bus_, player.c_str(), player_path, "org.freedesktop.DBus.Properties", "GetAll",
                                   &err.e, &reply.m, "s", player_iface);
        if (r < 0) return call_error("GetAll", r, err);
        PlayerReading reading;
        std::optional<std::string> status;
        std::optional<std::int64_t> position;
        bool metadata = false;
        sd_bus_message* m = reply.m;
        if ((r = sd_bus_message_enter_container(m, 'a', "{sv}")) < 0) return make_error("GetAll: malformed reply");
        while ((r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
            const char* key = nullptr;
            // Leaving the loop with r negative reaches the same malformed-reply check as a failure
            // to enter an entry.
            if ((r = sd_bus_message_read(m, "s", &key)) < 0) break;
            const std::string_view k = key ? key : "";
            if (k == "PlaybackStatus") {
                r = read_variant_string(m, status);
            } else if (k == "Position") {
                r = read_variant_int(m, position);
            } else if (k == "Metadata" && variant_contents(m) == "a{sv}") {
                // Metadata of another type is skipped below instead, and the read then ends with
                // "no Metadata".
                r = read_metadata(m, reading);
                metadata = true;
            } else {
                r = sd_bus_message_skip(m, "v");
            }
            if (r < 0) break;
            if ((r = sd_bus_message_exit_container(m)) < 0) break;
        }
        if (r < 0) return make_error("GetAll: malformed reply");
        if (!status) return make_error("no PlaybackStatus");
        if (!metadata) return make_error("no Metadata");
        // "Paused", "Stopped" and anything else count as not playing.
        reading.playing = *status == "Playing";
        if (!position) {
            // Some players leave the position out of GetAll; ask for it alone.
            BusError perr;
            std::int64_t us = 0;
            // Unlike the reader above, this accepts a signed 64-bit value alone.
            r = sd_bus_get_property_trivial(bus_, player.c_str(), player_path, player_iface, "Position", &perr.e,
                                            'x', &us);
            if (r < 0) return call_error("Position", r, perr);
            position = us;
        }
        // A negative position stays negative; only values too large for nanoseconds are cut.
        reading.position = micros(*position);
        return reading;
    }

    Result<std::vector<std::uint8_t>> read_art(const std::string& url, std::size_t max_bytes) override {
        return fetch_art(url, max_bytes, options_.http);
    }

    Status send(const std::string& player, MediaCommand command) override {
        if (!bus_) return make_error("not connected");
        // A command other than PlayPause and Next is sent as Previous.
        const char* method = command == MediaCommand::PlayPause ? "PlayPause"
                             : command == MediaCommand::Next    ? "Next"
                                                                : "Previous";
        BusError err;
        // The call waits for the player's answer even though the reply is not kept, so a refusal
        // comes back as an error.
        const int r =
            sd_bus_call_method(bus_, player.c_str(), player_path, player_iface, method, &err.e, nullptr, "");
        if (r < 0) return call_error(method, r, err);
        return ok_status();
    }

private:
    MprisOptions options_;
    sd_bus* bus_ = nullptr;
};
}  // namespace

// The session starts unconnected; the caller has to call connect before asking for players.
std::unique_ptr<MediaSession> make_mpris_session(MprisOptions options) {
    return std::make_unique<MprisSession>(std::move(options));
}

}  // namespace orvane
