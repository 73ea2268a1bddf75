/*
 * Turns a Config into text for test failures, naming only the fields that matter. for_each_field
 * hands a visitor the same field of two records, differences() keeps the unequal pairs and renders
 * them through the show overloads, and both users build on that: PrintTo compares with the
 * defaults, the SameConfig matcher with the expected record. A new Config field needs another name
 * in the binding, a visit line and, if its type is new here, a show overload.
 */
#include "support/config_print.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace orvane {
namespace {

// The quotes make empty text and blanks at the ends visible. A newline comes out as \x0a, so each
// value stays on one line.
void show(std::ostream& os, const std::string& text) {
    os << '"';
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative, pass the test for
        // control characters and be escaped.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            os << '\\' << c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            os << escaped;
        } else {
            os << c;  // UTF-8 as it is
        }
    }
    os << '"';
}
// Without this overload a bool would promote to std::int32_t and print as 0 or 1.
void show(std::ostream& os, bool value) { os << (value ? "true" : "false"); }
void show(std::ostream& os, std::uint16_t value) { os << value; }
void show(std::ostream& os, std::uint32_t value) { os << value; }
void show(std::ostream& os, std::int32_t value) { os << value; }
void show(std::ostream& os, float value) {
    if (value == 0 && std::signbit(value)) {
        os << "-0";
        return;
    }
    char text[32];
    // Nine significant digits tell any two different floats apart, so unequal values never print
    // alike; 0.1f shows as 0.100000001.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    os << text;
}
void show(std::ostream& os, Module value) { os << module_name(value); }
void show(std::ostream& os, TextFx value) { os << text_fx_name(value); }
void show(std::ostream& os, Accent value) { os << accent_name(value); }
void show(std::ostream& os, const SavedAvatar& value) {
    os << '{';
    show(os, value.id);
    os << ", ";
    show(os, value.name);
    os << '}';
}
// Must stand below the overloads above. For elements such as std::string, the call to show finds
// only functions declared before this template.
template <class T>
void show(std::ostream& os, const std::vector<T>& values) {
    os << '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) os << ", ";
        show(os, values[i]);
    }
    os << ']';
}
template <class T>
std::string shown(const T& value) {
    std::ostringstream os;
    show(os, value);
    return os.str();
}

// Calls visit(name, field of a, field of b) for every field of Config, in declaration order.
template <class Visit>
void for_each_field(const Config& a, const Config& b, Visit&& visit) {
    // Stops compiling when Config gains or loses a field, so that none is left out below.
    [[maybe_unused]] const auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18,
                                  f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35,
                                  f36, f37, f38, f39, f40] = a;
    // The binding above checks only the number of fields. A field without its own line here would
    // still make two records unequal, but no message would name it. The order of these lines is
    // the order in the output.
    visit("ip", a.ip, b.ip);
    visit("port", a.port, b.port);
    visit("interval_secs", a.interval_secs, b.interval_secs);
    visit("notify_sound", a.notify_sound, b.notify_sound);
    visit("typing_indicator", a.typing_indicator, b.typing_indicator);
    visit("order", a.order, b.order);
    visit("show_header", a.show_header, b.show_header);
    visit("title", a.title, b.title);
    visit("text_fx", a.text_fx, b.text_fx);
    visit("show_status", a.show_status, b.show_status);
    visit("messages", a.messages, b.messages);
    visit("rotate_every", a.rotate_every, b.rotate_every);
    visit("show_music", a.show_music, b.show_music);
    visit("show_progress", a.show_progress, b.show_progress);
    visit("show_paused", a.show_paused, b.show_paused);
    visit("show_lyrics", a.show_lyrics, b.show_lyrics);
    visit("lyrics_next", a.lyrics_next, b.lyrics_next);
    visit("lyrics_offset_ms", a.lyrics_offset_ms, b.lyrics_offset_ms);
    visit("show_time", a.show_time, b.show_time);
    visit("show_clock", a.show_clock, b.show_clock);
    visit("clock_24h", a.clock_24h, b.clock_24h);
    visit("show_date", a.show_date, b.show_date);
    visit("show_uptime", a.show_uptime, b.show_uptime);
    visit("show_system", a.show_system, b.show_system);
    visit("show_cpu", a.show_cpu, b.show_cpu);
    visit("show_ram", a.show_ram, b.show_ram);
    visit("show_platform", a.show_platform, b.show_platform);
    visit("show_countdown", a.show_countdown, b.show_countdown);
    visit("countdown_label", a.countdown_label, b.countdown_label);
    visit("countdown_date", a.countdown_date, b.countdown_date);
    visit("quick_hold_secs", a.quick_hold_secs, b.quick_hold_secs);
    visit("accent", a.accent, b.accent);
    visit("accent_from_art", a.accent_from_art, b.accent_from_art);
    visit("invisible_bg", a.invisible_bg, b.invisible_bg);
    visit("avatar_height", a.avatar_height, b.avatar_height);
    visit("avatar_live", a.avatar_live, b.avatar_live);
    visit("avatars", a.avatars, b.avatars);
    visit("vrc_cookie", a.vrc_cookie, b.vrc_cookie);
    visit("share_avatars", a.share_avatars, b.share_avatars);
    visit("index_url", a.index_url, b.index_url);
}

// The fields of `actual` that differ from `expected` (by each field's ==, as Config's own), shown as
// "name VALUE" or, with `against`, "name is VALUE, expected VALUE".
std::vector<std::string> differences(const Config& actual, const Config& expected, bool against) {
    std::vector<std::string> out;
    // The lambda is generic because the fields have different types; each call picks the show
    // overload for its own.
    for_each_field(actual, expected, [&](const char* name, const auto& a, const auto& b) {
        if (a == b) return;
        // With against set, a false show_ram where true is expected gives "show_ram is false,
        // expected true"; without it, just "show_ram false". Starting from a std::string is
        // needed, as two plain character pointers cannot be added.
        std::string line = std::string(name) + (against ? " is " : " ") + shown(a);
        if (against) line += ", expected " + shown(b);
        out.push_back(std::move(line));
    });
    return out;
}

class SameConfigMatcher : public ::testing::MatcherInterface<const Config&> {
public:
    // Keeps its own copy, so the matcher stays valid after the record it was made from is gone.
    explicit SameConfigMatcher(Config expected) : expected_(std::move(expected)) {}
    bool MatchAndExplain(const Config& actual, ::testing::MatchResultListener* listener) const override {
        // Config's == alone decides the match; the list of fields only explains a failure.
        if (actual == expected_) return true;
        // The actual record goes first, because differences() words its first argument as "is" and
        // its second as "expected".
        const auto lines = differences(actual, expected_, true);
        for (std::size_t i = 0; i < lines.size(); ++i) *listener << (i ? "; " : "") << lines[i];
        return false;
    }
    void DescribeTo(std::ostream* os) const override {
        *os << "is the same settings as ";
        // Describes the expected record by its departures from the defaults, which keeps the
        // message short.
        PrintTo(expected_, os);
    }

private:
    Config expected_;
};

}  // namespace

// Stays in Config's own namespace, because googletest finds a PrintTo through the namespace of the
// type it prints.
void PrintTo(const Config& config, std::ostream* os) {
    const auto lines = differences(config, config_defaults(), false);
    *os << "Config{defaults";
    // The first difference follows " but " and later ones a comma; with no difference the text is
    // just "Config{defaults}".
    for (std::size_t i = 0; i < lines.size(); ++i) *os << (i ? ", " : " but ") << lines[i];
    *os << '}';
}

namespace test {
::testing::Matcher<const Config&> SameConfig(const Config& expected) {
    // MakeMatcher takes ownership of the new object, so nothing here deletes it.
    return ::testing::MakeMatcher(new SameConfigMatcher(expected));
}
}  // namespace test

}  // namespace orvane
