/*
 * Builds the text lines that each chatbox module contributes from the configuration, the compose
 * state and the latest media, lyric and system readings. module_lines picks one builder per
 * module, and a builder with nothing to show returns an empty vector; module_preview_lines turns
 * that emptiness into a fixed sentence. The builders only read their inputs and share the
 * hand-written number, clock and duration formatters. Message rotation follows state.sends, which
 * the caller has to advance between sends.
 */
#include "engine/module_lines.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/text.h"
#include "engine/text_fx.h"

namespace orvane {

namespace {

constexpr std::string_view weekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::string_view months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The track the Song and Progress lines show: playing, or paused when the user asked for it.
const MediaSnapshot* shown_track(const Config& config, const ComposeInputs& inputs) {
    if (!inputs.media) return nullptr;
    if (!inputs.media->playing && !config.show_paused) return nullptr;
    // The pointer leads into inputs, so it must not be used after inputs is gone or its media is
    // replaced.
    return &*inputs.media;
}

std::tm local_tm(const Clock& clock) {
    const std::time_t t = std::chrono::system_clock::to_time_t(clock.wall_now());
    std::tm tm{};
    // localtime_r fills the caller's own struct, where localtime would return storage shared
    // between threads.
    localtime_r(&t, &tm);
    return tm;
}

void append_uint(std::string& out, unsigned long long v) {
    // The largest 64-bit value has 20 digits, so to_chars cannot run out of room here. It writes
    // no terminator, so res.ptr marks the end.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

// Writes the last two digits only: 7 gives "07" and 123 gives "23". v must not be negative, or the
// characters would fall below '0'.
void append_2digits(std::string& out, int v) {
    out += static_cast<char>('0' + v / 10 % 10);
    out += static_cast<char>('0' + v % 10);
}

// The clock and date are written by hand so that the machine's locale never changes them.
std::string format_clock(const std::tm& tm, bool clock_24h) {
    std::string out;
    if (clock_24h) {
        append_2digits(out, tm.tm_hour);
    } else {
        // On the 12-hour clock both midnight (0) and noon (12) read 12, and 13 reads 1. Unlike the
        // 24-hour form, the hour has no leading zero.
        append_uint(out, static_cast<unsigned>(tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12));
    }
    out += ':';
    append_2digits(out, tm.tm_min);
    if (!clock_24h) out += tm.tm_hour < 12 ? " AM" : " PM";
    return out;
}

std::string format_date(const std::tm& tm) {
    std::string out(weekdays[tm.tm_wday % 7]);
    out += ", ";
    out += months[tm.tm_mon % 12];
    out += ' ';
    append_uint(out, static_cast<unsigned>(tm.tm_mday));
    return out;
}

}  // namespace

void append_fixed(std::string& out, double v, int decimals) {
    // The path below needs v * scale to fit an unsigned 64-bit integer: under 1e15 with scale 1000
    // it stays under 1e18. Infinities, NaN, larger values and other place counts go to snprintf.
    if (!std::isfinite(v) || std::fabs(v) >= 1e15 || decimals < 0 || decimals > 3) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
        out += buf;
        return;
    }
    // Round the exact binary value to `decimals` places, halves to even: the product's rounding
    // error (from fma) decides a product that landed exactly on a half.
    const double scale = decimals == 0 ? 1 : decimals == 1 ? 10 : decimals == 2 ? 100 : 1000;
    const double p = v * scale;
    // fma rounds once, so err is exactly what p lost. For 0.15 at one place, p is 1.5 and
    // nearbyint gives 2, but the stored double lies just below 0.15, so err is negative and r
    // becomes 1: "0.1". For 0.25 the product 2.5 is exact, err is zero and the even 2 stands:
    // "0.2".
    const double err = std::fma(v, scale, -p);
    double r = std::nearbyint(p);
    if (std::fabs(p - r) == 0.5) {
        if (err > 0) r = std::floor(p) + 1;
        else if (err < 0) r = std::floor(p);
    }
    // A small negative such as -0.04 at one place rounds to minus zero, which is not below zero,
    // so it gets its sign from the second branch.
    if (r < 0) {
        out += '-';
        r = -r;
    } else if (std::signbit(v) && r == 0) {
        out += '-';  // as printf writes -0.0
    }
    const auto whole = static_cast<unsigned long long>(r);
    const auto div = static_cast<unsigned long long>(scale);
    append_uint(out, whole / div);
    if (decimals > 0) {
        out += '.';
        char digits[4];
        unsigned long long frac = whole % div;
        // Filled from the right so that leading zeros survive: 7.06 at two places has r = 706,
        // whole part 7 and frac 6, giving "06".
        for (int i = decimals - 1; i >= 0; --i, frac /= 10) digits[i] = static_cast<char>('0' + frac % 10);
        out.append(digits, static_cast<std::size_t>(decimals));
    }
}

namespace {

std::vector<std::string> status_lines(const Config& config, const ComposeState& state, const Clock& clock) {
    // While an AFK start time is set it replaces the rotating messages entirely.
    if (state.afk_since) {
        return {"AFK \u00B7 " + format_duration(whole_seconds_between(*state.afk_since, clock.now()))};
    }
    const auto messages = nonblank_messages(config.messages);
    if (messages.empty()) return {};
    // A setting of 0 counts as 1, since the next line divides by it.
    const std::uint64_t r = config.rotate_every == 0 ? 1 : config.rotate_every;
    // Each message stays for r sends: with r = 3 and two messages, sends 6 to 8 give index 0 and 9
    // to 11 give index 1. Blank entries are already gone, so they take no turn, and the empty
    // check above keeps the modulo from dividing by zero.
    const auto& message = messages[(state.sends / r) % messages.size()];
    return {apply_text_fx(message, config.text_fx)};
}

std::vector<std::string> song_lines(const Config& config, const ComposeInputs& inputs) {
    const MediaSnapshot* track = shown_track(config, inputs);
    if (!track) return {};
    std::string text = track->title;
    if (!is_blank(track->artist)) text += " \u2014 " + track->artist;
    // The limit of 44 covers title, dash and artist together; the icon and its space come on top.
    return {std::string(track->playing ? "\u25B6" : "\u275A\u275A") + " " + truncate_chars(text, 44)};
}

// Converts whole seconds and the remainder separately, so 1.5 s becomes 1 + 500000000 / 1e9. The
// divisor requires Duration to tick in nanoseconds.
float seconds_f32(Duration d) {
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(d);
    return static_cast<float>(secs.count()) + static_cast<float>((d - secs).count()) / 1e9f;
}

std::vector<std::string> progress_lines(const Config& config, const ComposeInputs& inputs, const Clock& clock) {
    const MediaSnapshot* track = shown_track(config, inputs);
    // A track of zero length would make the ratio below divide by zero.
    if (!track || track->duration == Duration::zero()) return {};
    const Duration p = playback_position(*track, clock);
    const float ratio = seconds_f32(p) / seconds_f32(track->duration);
    // Scaling by 9 maps the ratio to cells 0 to 9 of the ten-cell bar, and the clamp keeps a
    // position past the end on the last cell. At 90 s of 180 s, 4.5 rounds away from zero to cell
    // 5.
    const float scaled = std::round(std::min(ratio, 1.0f) * 9.0f);
    // Casting a negative or NaN float to an unsigned type is undefined, hence the test before the
    // cast.
    const std::size_t cell = (scaled > 0.0f) ? static_cast<std::size_t>(scaled) : 0;  // NaN and negatives: 0
    return {progress_bar_text(cell, 0, 10) + " " + format_minutes_seconds(p) + "/" +
            format_minutes_seconds(track->duration)};
}

std::vector<std::string> lyrics_lines(const Config& config, const ComposeInputs& inputs) {
    // Tests playing directly instead of using shown_track, so a paused track has no lyrics even
    // when show_paused is on.
    if (!inputs.media || !inputs.media->playing || !inputs.lyric) return {};
    std::vector<std::string> lines;
    const std::string_view current = trim_view(inputs.lyric->current);
    // A blank current line, such as an instrumental gap, still gives a line of three notes, so the
    // module does not vanish in the middle of a song.
    lines.push_back(current.empty() ? std::string("\u266A \u266A \u266A") : "\u266A " + truncate_chars(current, 70));
    if (config.lyrics_next && inputs.lyric->next) {
        const std::string_view next = trim_view(*inputs.lyric->next);
        if (!next.empty()) lines.push_back(truncate_chars(next, 70));
    }
    return lines;
}

std::vector<std::string> time_lines(const Config& config, const ComposeState& state, const Clock& clock) {
    // Leaving early also guarantees that parts holds at least one entry when it is joined.
    if (!config.show_clock && !config.show_date && !config.show_uptime) return {};
    const std::tm tm = local_tm(clock);
    std::vector<std::string> parts;
    if (config.show_clock) parts.push_back(format_clock(tm, config.clock_24h));
    if (config.show_date) parts.push_back(format_date(tm));
    if (config.show_uptime)
        parts.push_back("online " + format_duration(whole_seconds_between(state.session_start, clock.now())));
    return {join(parts, " \u00B7 ")};
}

std::vector<std::string> system_lines(const Config& config, const ComposeInputs& inputs) {
    if (!inputs.stats || !inputs.stats->ready) return {};
    if (!config.show_cpu && !config.show_ram) return {};
    std::string line;
    if (config.show_cpu) {
        line += "CPU ";
        append_fixed(line, inputs.stats->cpu_percent, 0);
        line += '%';
    }
    if (config.show_ram) {
        // The separator is needed only when the CPU part came first.
        if (!line.empty()) line += " \u00B7 ";
        line += "RAM ";
        // Used memory gets one decimal and the total none: 7.25 of 15.9 reads "7.2/16 GB", as the
        // exact half goes to the even digit.
        append_fixed(line, inputs.stats->ram_used_gib, 1);
        line += '/';
        append_fixed(line, inputs.stats->ram_total_gib, 0);
        line += " GB";
    }
    return {std::move(line)};
}

std::vector<std::string> platform_lines(const ComposeInputs& inputs) {
    if (!inputs.stats) return {};
    switch (inputs.stats->platform) {
        case VrMode::Desktop: return {"Playing on desktop"};
        case VrMode::Vr: return {"Playing in VR"};
        case VrMode::NotRunning: break;
    }
    return {};
}

std::vector<std::string> countdown_lines(const Config& config, const Clock& clock) {
    const auto target = parse_countdown_target(config.countdown_date);
    if (!target) return {};
    const auto left = std::chrono::system_clock::from_time_t(*target) - clock.wall_now();
    // Truncation means that 0.9 s before the target already counts as 0 and reads as arrived, as
    // does any moment after it.
    const long long s = std::chrono::duration_cast<std::chrono::seconds>(left).count();  // toward zero
    std::string label = trim(config.countdown_label);
    if (label.empty()) label = "Countdown";
    if (s < 1) return {label + " is here!"};
    // From one day up the minutes are dropped: 90061 s gives "1d 1h", while 86399 s gives "23h
    // 59m".
    if (s >= 86400)
        return {label + " in " + std::to_string(s / 86400) + "d " + std::to_string((s / 3600) % 24) + "h"};
    return {label + " in " + std::to_string(s / 3600) + "h " + std::to_string((s / 60) % 60) + "m"};
}

// Reads 1 to `max_digits` digits at pos.
bool read_number(std::string_view s, std::size_t& pos, int max_digits, long long& out) {
    std::size_t start = pos;
    out = 0;
    // Stops after max_digits and leaves further digits unread, so "20255-01-01" fails when the
    // caller expects '-' and meets '5'. The small limits also keep out from overflowing.
    while (pos < s.size() && pos - start < static_cast<std::size_t>(max_digits) && s[pos] >= '0' && s[pos] <= '9')
        out = out * 10 + (s[pos++] - '0');
    return pos > start;
}

bool read_char(std::string_view s, std::size_t& pos, char c) {
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

bool valid_date(long long y, long long m, long long d) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it indexes the table below.
    if (m < 1 || m > 12 || d < 1) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + ((m == 2 && leap) ? 1 : 0);
}

}  // namespace

std::string format_duration(std::uint64_t seconds) {
    // Seconds are dropped and hours are never turned into days: 3599 gives "59m", 3600 gives "1h
    // 0m" and 90000 gives "25h 0m".
    if (seconds <= 3599) return std::to_string(seconds / 60) + "m";
    return std::to_string(seconds / 3600) + "h " + std::to_string((seconds / 60) % 60) + "m";
}

std::string progress_bar_text(std::size_t position_cell, std::size_t start, std::size_t end) {
    std::string out;
    for (std::size_t cell = start; cell < end; ++cell) {
        // The dot appears only if position_cell lies inside the range; a position at or past end
        // fills every cell.
        out += cell < position_cell ? "\u2501" : cell == position_cell ? "\u25CF" : "\u2500";
    }
    return out;
}

std::string format_minutes_seconds(Duration d) {
    // Negative times are raised to zero because the formatters below take no sign. 3725 s reads
    // "62:05".
    const long long secs = std::max<long long>(0, std::chrono::duration_cast<std::chrono::seconds>(d).count());
    std::string out;
    append_uint(out, static_cast<unsigned long long>(secs / 60));
    out += ':';
    append_2digits(out, static_cast<int>(secs % 60));
    return out;
}

std::optional<std::time_t> parse_countdown_target(std::string_view countdown_date) {
    const std::string_view s = trim_view(countdown_date);
    std::size_t pos = 0;
    // Hour and minute start at zero, so a date alone means local midnight.
    long long y, mo, d, h = 0, mi = 0;
    if (!read_number(s, pos, 4, y) || !read_char(s, pos, '-') || !read_number(s, pos, 2, mo) ||
        !read_char(s, pos, '-') || !read_number(s, pos, 2, d))
        return std::nullopt;
    // Anything after the date must be a full time that ends the text. Single digits pass, as in
    // "2025-1-5 7:30".
    if (pos != s.size()) {
        if (!read_char(s, pos, ' ') || !read_number(s, pos, 2, h) || !read_char(s, pos, ':') ||
            !read_number(s, pos, 2, mi) || pos != s.size())
            return std::nullopt;
    }
    if (!valid_date(y, mo, d) || h > 23 || mi > 59) return std::nullopt;

    // The local time must name exactly one instant: try it as standard and as daylight time and keep
    // the readings that give the same wall-clock fields back.
    std::optional<std::time_t> found;
    for (int isdst : {0, 1}) {
        std::tm tm{};
        tm.tm_year = static_cast<int>(y - 1900);
        tm.tm_mon = static_cast<int>(mo - 1);
        tm.tm_mday = static_cast<int>(d);
        tm.tm_hour = static_cast<int>(h);
        tm.tm_min = static_cast<int>(mi);
        tm.tm_isdst = isdst;
        // mktime normalises tm in place, so each pass builds a new one and the result can be
        // compared with the fields asked for.
        const std::time_t t = std::mktime(&tm);
        if (t == static_cast<std::time_t>(-1)) continue;
        const bool same = tm.tm_year == y - 1900 && tm.tm_mon == mo - 1 && tm.tm_mday == d && tm.tm_hour == h &&
                          tm.tm_min == mi;
        // When clocks jump from 2:00 to 3:00, 2:30 comes back shifted by an hour in both readings,
        // so neither is kept and nothing is returned.
        if (!same) continue;
        if (found && *found != t) return std::nullopt;  // repeated by a daylight-saving change
        found = t;
    }
    return found;
}

std::vector<std::string> nonblank_messages(const std::vector<std::string>& messages) {
    std::vector<std::string> out;
    for (const auto& m : messages)
        if (!is_blank(m)) out.push_back(m);
    return out;
}

std::vector<std::string> module_lines(Module module, const Config& config, const ComposeState& state,
                                      const ComposeInputs& inputs, const Clock& clock) {
    switch (module) {
        case Module::Header: {
            const std::string_view title = trim_view(config.title);
            if (title.empty()) return {};
            return {apply_text_fx(title, config.text_fx)};
        }
        case Module::Status: return status_lines(config, state, clock);
        case Module::Song: return song_lines(config, inputs);
        case Module::Progress: return progress_lines(config, inputs, clock);
        case Module::Lyrics: return lyrics_lines(config, inputs);
        case Module::Time: return time_lines(config, state, clock);
        case Module::System: return system_lines(config, inputs);
        case Module::Platform: return platform_lines(inputs);
        case Module::Countdown: return countdown_lines(config, clock);
    }
    // Reached only for a value outside the listed modules.
    return {};
}

std::vector<std::string> module_preview_lines(const std::vector<Module>& modules, const Config& config,
                                              const ComposeState& state, const ComposeInputs& inputs,
                                              const Clock& clock) {
    std::vector<std::string> out;
    out.reserve(modules.size());
    for (Module m : modules) {
        const auto lines = module_lines(m, config, state, inputs, clock);
        // Adds exactly one entry per module, in order, so a caller can match the result to modules
        // by index.
        out.push_back(lines.empty() ? std::string("Nothing to show right now") : join(lines, "  /  "));
    }
    return out;
}

}  // namespace orvane
