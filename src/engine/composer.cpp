/*
 * Builds the chatbox text from either a held quick message or the enabled modules, in the order
 * the settings give. Both ways pass their lines through add_lines, which takes out line breaks,
 * and end in fit_chatbox_lines, which applies the limits. Lines higher up win, since dropping
 * starts at the bottom. quick_message_room measures the same quick_message_lines against the same
 * unit_limit, so its figures rest on the text that would be composed.
 */
#include "engine/composer.h"

#include "base/text.h"
#include "engine/text_fx.h"

namespace orvane {

bool module_enabled(Module module, const Config& config, const ComposeState& state) {
    switch (module) {
        case Module::Header: return config.show_header;
        // While the user is AFK the status shows even with show_status off.
        case Module::Status: return config.show_status || state.afk_since.has_value();
        case Module::Song: return config.show_music;
        case Module::Progress: return config.show_progress;
        case Module::Lyrics: return config.show_lyrics;
        case Module::Time: return config.show_time;
        case Module::System: return config.show_system;
        case Module::Platform: return config.show_platform;
        case Module::Countdown: return config.show_countdown;
    }
    return false;
}

namespace {
// "\n", "\r", U+2028 or U+2029 (E2 80 A8 / E2 80 A9).
bool has_line_break(std::string_view t) {
    if (t.find('\n') != std::string_view::npos || t.find('\r') != std::string_view::npos) return true;
    for (std::size_t i = t.find('\xE2'); i != std::string_view::npos; i = t.find('\xE2', i + 1)) {
        // 0xE2 starts many other characters, "…" (E2 80 A6) among them, so both following bytes
        // are checked and the search goes on after a miss. The bound keeps a cut-off sequence from
        // being read past the end.
        if (i + 2 < t.size() && t[i + 1] == '\x80' && (t[i + 2] == '\xA8' || t[i + 2] == '\xA9')) return true;
    }
    return false;
}
}  // namespace

std::string single_line(std::string_view text) {
    if (!has_line_break(text)) return std::string(text);  // the usual case
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t c = next_char(text, pos);
        if (c == U'\r' && pos < text.size() && text[pos] == '\n') ++pos;  // CR LF is one break
        if (c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029) {
            out += ' ';
        } else {
            // The source bytes are copied, not the decoded character, so invalid bytes pass
            // through unchanged.
            out.append(text.substr(start, pos - start));
        }
    }
    return out;
}

namespace {

std::string join_lines(const std::vector<std::string>& lines, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

// Characters from the start while they fit in `budget` units, then "…".
std::string cut_to_units(std::string_view line, std::size_t budget) {
    // The budget leaves out the "…" itself. With 3, two letters and an emoji give the two letters
    // and "…": 2 + 2 is over 3, and a surrogate pair is never split.
    std::size_t units = 0;
    std::size_t end = 0;
    for (std::size_t pos = 0; pos < line.size();) {
        const char32_t c = next_char(line, pos);
        const std::size_t u = c > 0xFFFF ? 2 : 1;
        if (units + u > budget) break;
        units += u;
        end = pos;
    }
    return std::string(line.substr(0, end)) + "\u2026";
}

}  // namespace

namespace {

void add_lines(std::vector<std::string>& lines, std::vector<std::string> more) {
    for (auto& l : more) {
        if (has_line_break(l)) l = single_line(l);
        lines.push_back(std::move(l));
    }
}

// The two units set aside are for the markers that fit_chatbox_lines puts at the end.
std::size_t unit_limit(bool invisible_bg) { return invisible_bg ? chatbox_max_units - 2 : chatbox_max_units; }

}  // namespace

std::vector<std::string> quick_message_lines(const Config& config, const ComposeState& state, std::string_view quick,
                                             const Clock& clock) {
    std::vector<std::string> lines;
    // The header reads nothing of the live inputs.
    if (config.show_header) add_lines(lines, module_lines(Module::Header, config, state, ComposeInputs{}, clock));
    // The message is added last and unconditionally: quick_message_room relies on finding it in
    // lines.back().
    add_lines(lines, {apply_text_fx(quick, config.text_fx)});
    return lines;
}

QuickMessageRoom quick_message_room(const Config& config, const ComposeState& state, std::string_view message,
                                    const Clock& clock) {
    const std::vector<std::string> lines = quick_message_lines(config, state, trim(message), clock);
    QuickMessageRoom r;
    r.units = utf16_units(lines.back());
    // Every line above the message, each with the line break after it.
    std::size_t above = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) above += utf16_units(lines[i]) + 1;
    const std::size_t limit = unit_limit(config.invisible_bg);
    r.beside_header = lines.size() > 1;
    // A single header line of 10 units takes 11 with its break and leaves 144 - 11 = 133. The test
    // keeps the unsigned subtraction from wrapping when the header alone fills the limit.
    r.room = above < limit ? limit - above : 0;
    return r;
}

std::string compose_chatbox(const Config& config, const ComposeState& state, const ComposeInputs& inputs,
                            const Clock& clock) {
    if (inputs.quick) return fit_chatbox_lines(quick_message_lines(config, state, *inputs.quick, clock), config.invisible_bg);
    std::vector<std::string> lines;
    lines.reserve(chatbox_max_lines + 2);
    for (Module m : config.order) {
        if (lines.size() >= chatbox_max_lines) break;  // the rest would be dropped anyway
        if (module_enabled(m, config, state)) add_lines(lines, module_lines(m, config, state, inputs, clock));
    }
    return fit_chatbox_lines(lines, config.invisible_bg);
}

std::string fit_chatbox_lines(const std::vector<std::string>& lines, bool invisible_bg) {
    std::size_t count = std::min(lines.size(), chatbox_max_lines);
    const std::size_t limit = unit_limit(invisible_bg);
    // The UTF-16 length of the first `count` lines joined by "\n".
    std::size_t units = count > 0 ? count - 1 : 0;
    std::vector<std::size_t> line_units(count);
    // Each line's length is kept so that dropping a line below is a subtraction, not a recount.
    for (std::size_t i = 0; i < count; ++i) units += line_units[i] = utf16_units(lines[i]);
    std::string text;
    while (true) {
        if (count == 0) break;
        if (units <= limit) {
            text = join_lines(lines, count);
            break;
        }
        if (count >= 2) {
            --count;
            // Lines of 100 and 50 units make 151; dropping the second takes off 50 and its line
            // break, leaving 100, which fits.
            units -= line_units[count] + 1;
            continue;
        }
        // One unit is held back for the "…".
        text = cut_to_units(lines[0], limit - 1);
        break;
    }
    // An empty text stays empty, so the markers are never sent alone.
    if (invisible_bg && !text.empty()) text += "\x03\x1F";
    return text;
}

}  // namespace orvane
