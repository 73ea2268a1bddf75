/*
 * Turns the settings record into JSON text and back, and loads, saves or sets aside the file that
 * holds it. One table pairs each key with a reader and a writer, and both directions go through
 * it, so its order is the order in the file. Reading starts from the defaults and overlays what
 * the text gives; the first bad value gives up the whole text. The overloads of read_value and
 * write_value are chosen by the member's type. The cookie is unprotected after parsing and
 * protected again on a copy before writing. Settings that could not be read have to be moved by
 * keep_unreadable_settings before save_config replaces them.
 */
#include "engine/settings_file.h"

#include <locale.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include "engine/settings_json.h"
#include "base/text.h"
#include "platform/atomic_file.h"
#include "platform/file_read.h"

namespace orvane {

namespace {

using strict_json::Value;

// ---- reading one value -------------------------------------------------------------------------

bool read_value(const Value& v, std::string& out) {
    if (!v.is_string()) return false;
    out = v.text;
    return true;
}

// bool is an integral type too, so the template below would also fit it; this plain overload wins
// because a non-template is preferred when both match exactly.
bool read_value(const Value& v, bool& out) {
    if (v.kind != Value::Kind::Bool) return false;
    out = v.boolean;
    return true;
}

template <typename Int>
    requires std::is_integral_v<Int>
bool read_value(const Value& v, Int& out) {
    // The literal's spelling decides, not its value: 2.0 and 1e3 are refused for an integer field
    // although both are whole numbers.
    if (!v.is_integer_literal()) return false;
    std::int64_t n = 0;
    const char* first = v.text.data();
    const char* last = first + v.text.size();
    const auto [end, ec] = std::from_chars(first, last, n);
    if (ec != std::errc{} || end != last) return false;  // beyond 64 bits is out of any field's range
    // The comparison is made in 64 bits before the cast, which would wrap: for a 16-bit unsigned
    // field 70000 is above 65535 and refused, where the cast alone would have stored 4464.
    if (n < static_cast<std::int64_t>(std::numeric_limits<Int>::min()) ||
        n > static_cast<std::int64_t>(std::numeric_limits<Int>::max()))
        return false;
    out = static_cast<Int>(n);
    return true;
}

bool read_value(const Value& v, float& out) {
    if (v.kind != Value::Kind::Number) return false;
    // Straight to the nearest float (no detour through double); beyond the range gives infinity.
    // The "C" locale, so the decimal point is always '.'.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    out = strtof_l(v.text.c_str(), nullptr, c_locale);
    return true;
}

// An enumeration: its name, or an object whose one key is the name and whose value is null.
template <typename E>
bool read_enum(const Value& v, E& out, std::optional<E> (*from_name)(std::string_view)) {
    // Points into v, so the name is looked up without a copy. It stays null for an object with two
    // keys or a non-null value, and for numbers and lists, and the read then fails.
    const std::string* name = nullptr;
    if (v.is_string()) {
        name = &v.text;
    } else if (v.kind == Value::Kind::Object && v.members.size() == 1 && v.members[0].value.is_null()) {
        name = &v.members[0].key;
    }
    if (!name) return false;
    const auto e = from_name(*name);
    if (!e) return false;
    out = *e;
    return true;
}

bool read_value(const Value& v, Module& out) { return read_enum(v, out, module_from_name); }
bool read_value(const Value& v, TextFx& out) { return read_enum(v, out, text_fx_from_name); }
bool read_value(const Value& v, Accent& out) { return read_enum(v, out, accent_from_name); }

bool read_value(const Value& v, SavedAvatar& out) {
    // Cleared first, so an entry without a name does not keep one from earlier contents of out.
    out = SavedAvatar{};
    if (v.kind == Value::Kind::Array) {
        // The list form goes by position: [id] or [id, name]. The id is required, the name may be
        // left off, and a third element makes the entry bad.
        if (v.items.empty() || v.items.size() > 2) return false;
        if (!read_value(v.items[0], out.id)) return false;
        return v.items.size() == 1 || read_value(v.items[1], out.name);
    }
    if (v.kind != Value::Kind::Object) return false;
    bool has_id = false, has_name = false;
    // A repeated id or name fails the entry, while other keys pass unread. Only the id must be
    // there.
    for (const auto& m : v.members) {
        if (m.key == "id") {
            if (has_id || !read_value(m.value, out.id)) return false;
            has_id = true;
        } else if (m.key == "name") {
            if (has_name || !read_value(m.value, out.name)) return false;
            has_name = true;
        }
    }
    return has_id;
}

// Elements are read into a separate vector, so out keeps its old contents if one of them fails.
// The element overloads have to be declared above this template: lookup from inside it does not
// find ones added to this unnamed namespace further down.
template <typename T>
bool read_value(const Value& v, std::vector<T>& out) {
    if (v.kind != Value::Kind::Array) return false;
    std::vector<T> items(v.items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!read_value(v.items[i], items[i])) return false;
    out = std::move(items);
    return true;
}

// ---- writing one value -------------------------------------------------------------------------

void indent(std::string& out, int n) { out.append(static_cast<std::size_t>(n), ' '); }

// Writes a JSON string with its quotation marks. The escapes cover what JSON forbids bare inside a
// string; other characters, non-ASCII ones included, go out as UTF-8 bytes.
void write_value(std::string& out, std::string_view text, int) {
    static constexpr char hex[] = "0123456789abcdef";
    // Bytes that are no UTF-8 would make the whole file unreadable at the next start.
    const std::string valid = decode_lossy(text);
    out += '"';
    for (const char ch : valid) {
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xF];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

void write_value(std::string& out, const std::string& text, int depth) { write_value(out, std::string_view(text), depth); }
void write_value(std::string& out, bool b, int) { out += b ? "true" : "false"; }

template <typename Int>
    requires std::is_integral_v<Int>
void write_value(std::string& out, Int n, int) {
    out += std::to_string(n);
}

void write_value(std::string& out, float f, int) {
    if (std::isinf(f)) {
        // Beyond the float range, so it reads back as the same infinity.
        out += f > 0 ? "1e39" : "-1e39";
        return;
    }
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);  // shortest text that reads back
    std::string_view text(buf, ec == std::errc{} ? static_cast<std::size_t>(end - buf) : 0);
    out += text;
    // A bare whole number gets a fraction: 2 is written 2.0, while 1.5 and 1e+20 already show a
    // point or an exponent. The float reader accepts either form.
    if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

void write_value(std::string& out, Module m, int d) { write_value(out, module_name(m), d); }
void write_value(std::string& out, TextFx fx, int d) { write_value(out, text_fx_name(fx), d); }
void write_value(std::string& out, Accent a, int d) { write_value(out, accent_name(a), d); }

// depth is the number of blanks in front of the line the brace opens on, and the caller has
// already written them. For an entry of a list at depth 2 the brace stands at 4, the keys at 6 and
// the closing brace at 4 again.
void write_value(std::string& out, const SavedAvatar& avatar, int depth) {
    out += "{\n";
    indent(out, depth + 2);
    out += "\"id\": ";
    write_value(out, avatar.id, depth + 2);
    out += ",\n";
    indent(out, depth + 2);
    out += "\"name\": ";
    write_value(out, avatar.name, depth + 2);
    out += '\n';
    indent(out, depth);
    out += '}';
}

template <typename T>
void write_value(std::string& out, const std::vector<T>& items, int depth) {
    // An empty list stays on one line; the code below would put a line break between the brackets.
    if (items.empty()) {
        out += "[]";
        return;
    }
    out += "[\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        indent(out, depth + 2);
        write_value(out, items[i], depth + 2);
        out += i + 1 < items.size() ? ",\n" : "\n";
    }
    indent(out, depth);
    out += ']';
}

// ---- the fields, in file order ------------------------------------------------------------------

struct Field {
    std::string_view key;
    // Plain function pointers, so members of different types share one table. read gives false for
    // a value of the wrong kind or range; write appends the value without its key.
    bool (*read)(const Value&, Config&);
    void (*write)(std::string&, const Config&);
};

// The member pointer is a template argument, so each setting gets its own function with the one
// signature Field needs, and the overload of read_value is picked at compile time.
template <auto member>
bool read_field(const Value& v, Config& c) {
    return read_value(v, c.*member);
}

template <auto member>
void write_field(std::string& out, const Config& c) {
    const auto& value = c.*member;
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, float>) {
        // No JSON number reads back as NaN; the default keeps the file readable.
        static const Config defaults = config_defaults();
        write_value(out, std::isnan(value) ? defaults.*member : value, 2);
    } else {
        write_value(out, value, 2);
    }
}

// The member's name is also its key in the file. Renaming a member therefore renames the key, and
// a value stored under the old one is skipped as unknown, leaving the default.
#define ORVANE_FIELD(name) Field{#name, &read_field<&Config::name>, &write_field<&Config::name>}

// The order counts twice: serialise_config writes the keys in it, and parse_config assigns the
// elements of an array by it. A row inserted in the middle shifts what later array positions mean;
// one added at the end leaves them alone.
constexpr Field fields[] = {
    ORVANE_FIELD(ip),
    ORVANE_FIELD(port),
    ORVANE_FIELD(interval_secs),
    ORVANE_FIELD(notify_sound),
    ORVANE_FIELD(typing_indicator),
    ORVANE_FIELD(order),
    ORVANE_FIELD(show_header),
    ORVANE_FIELD(title),
    ORVANE_FIELD(text_fx),
    ORVANE_FIELD(show_status),
    ORVANE_FIELD(messages),
    ORVANE_FIELD(rotate_every),
    ORVANE_FIELD(show_music),
    ORVANE_FIELD(show_progress),
    ORVANE_FIELD(show_paused),
    ORVANE_FIELD(show_lyrics),
    ORVANE_FIELD(lyrics_next),
    ORVANE_FIELD(lyrics_offset_ms),
    ORVANE_FIELD(show_time),
    ORVANE_FIELD(show_clock),
    ORVANE_FIELD(clock_24h),
    ORVANE_FIELD(show_date),
    ORVANE_FIELD(show_uptime),
    ORVANE_FIELD(show_system),
    ORVANE_FIELD(show_cpu),
    ORVANE_FIELD(show_ram),
    ORVANE_FIELD(show_platform),
    ORVANE_FIELD(show_countdown),
    ORVANE_FIELD(countdown_label),
    ORVANE_FIELD(countdown_date),
    ORVANE_FIELD(quick_hold_secs),
    ORVANE_FIELD(accent),
    ORVANE_FIELD(accent_from_art),
    ORVANE_FIELD(invisible_bg),
    ORVANE_FIELD(avatar_height),
    ORVANE_FIELD(avatar_live),
    ORVANE_FIELD(avatars),
    ORVANE_FIELD(vrc_cookie),
    ORVANE_FIELD(share_avatars),
    ORVANE_FIELD(index_url),
};
#undef ORVANE_FIELD
constexpr std::size_t field_count = std::size(fields);
// Adding or dropping a row stops the build until this number is changed too.
static_assert(field_count == 40);

std::string_view skip_byte_order_marks(std::string_view text) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    while (text.starts_with(bom)) text.remove_prefix(bom.size());
    return text;
}

}  // namespace

std::filesystem::path config_path(const EnvLookup& env) {
    return app_data_folder(env) / settings_folder_name / settings_file_name;
}

// Missing keys keep their defaults, so {} is a valid text that gives all of them. The first bad
// value discards everything read so far, because config is local and returned only at the end.
Result<Config> parse_config(std::string_view text) {
    auto doc = strict_json::parse(skip_byte_order_marks(text));
    if (!doc) return make_error(doc.error());
    Config config = config_defaults();
    if (doc->kind == Value::Kind::Object) {
        // Marks the settings already met, so a known key given twice is an error; the parser
        // itself lets duplicates through.
        bool seen[field_count] = {};
        for (const auto& member : doc->members) {
            std::size_t i = 0;
            while (i < field_count && fields[i].key != member.key) ++i;
            if (i == field_count) continue;  // unknown keys are skipped; the parse already checked them
            if (seen[i]) return make_error("\"" + member.key + "\" named twice");
            seen[i] = true;
            if (!fields[i].read(member.value, config)) return make_error("bad value for \"" + member.key + "\"");
        }
    } else if (doc->kind == Value::Kind::Array) {
        // An array may be shorter than the table: three elements set ip, port and interval_secs,
        // and the rest stay at their defaults. An element beyond the table has no field to go to.
        if (doc->items.size() > field_count) return make_error("more values than settings");
        for (std::size_t i = 0; i < doc->items.size(); ++i)
            if (!fields[i].read(doc->items[i], config))
                return make_error("bad value for \"" + std::string(fields[i].key) + "\"");
    } else {
        return make_error("neither an object nor an array");
    }
    return config;
}

std::vector<Module> dedup_order(const std::vector<Module>& order) {
    std::vector<Module> out;
    for (Module m : order)
        if (std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
    return out;
}

// With 0, 1 and 2 in all_modules, the order 2, 0, 2 is first cut to 2, 0 and then becomes 2, 0, 1.
// The listed sequence stays in front, and a module the list does not name still gets a place.
std::vector<Module> normalise_order(const std::vector<Module>& order) {
    std::vector<Module> out = dedup_order(order);
    for (Module m : all_modules)
        if (std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
    return out;
}

namespace {
// The settings as a start takes them from a parsed file: the cookie unprotected, `order` completed.
Config opened(Config config, const CookieProtection& protection) {
    // parse_config leaves the stored form in place, so a caller that goes round this step holds
    // the protected cookie.
    config.vrc_cookie = protection.unprotect(config.vrc_cookie);
    config.order = normalise_order(config.order);
    return config;
}
}  // namespace

Config config_from_text(std::string_view text, const CookieProtection& protection) {
    auto parsed = parse_config(text);
    if (!parsed) return config_defaults();
    return opened(std::move(parsed).value(), protection);
}

std::string serialise_config(const Config& config, const CookieProtection& protection) {
    // Works on a copy, since the caller's config goes on holding the unprotected cookie.
    Config stored = config;
    stored.vrc_cookie = protection.protect(config.vrc_cookie);
    std::string out = "{\n";
    for (std::size_t i = 0; i < field_count; ++i) {
        indent(out, 2);
        write_value(out, fields[i].key, 2);
        out += ": ";
        fields[i].write(out, stored);
        out += i + 1 < field_count ? ",\n" : "\n";
    }
    out += '}';
    return out;
}

LoadedSettings read_settings(const CookieProtection& protection, const std::filesystem::path& path) {
    const auto bytes = read_regular_file(path, 0, settings_file_max_bytes);
    if (!bytes) {
        std::error_code ec;
        const auto found = std::filesystem::status(path, ec);  // follows links: a dangling one is nothing
        // Only a definite not_found counts as Missing. A lookup refused for lack of access gives
        // another type, so the file is reported as Unreadable and not as absent.
        const bool missing = found.type() == std::filesystem::file_type::not_found;
        return {config_defaults(), missing ? SettingsOrigin::Missing : SettingsOrigin::Unreadable};
    }
    auto parsed = parse_config(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    // An empty file is Unreadable, not Missing, since a text without a value does not parse.
    if (!parsed) return {config_defaults(), SettingsOrigin::Unreadable};
    return {opened(std::move(parsed).value(), protection), SettingsOrigin::Read};
}

Config load_config(const CookieProtection& protection, const std::filesystem::path& path) {
    return read_settings(protection, path).config;
}

Result<std::optional<std::filesystem::path>> keep_unreadable_settings(const std::filesystem::path& path) {
    const std::filesystem::path unread = replace_target(path);
    struct stat st {};
    // lstat looks at the entry itself, so a link counts as something to keep even if it leads
    // nowhere. No entry, a failed lookup or a folder gives an empty result, not an error.
    if (::lstat(unread.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::optional<std::filesystem::path>();
    auto kept = rename_aside(unread, ".damaged");
    if (!kept) return make_error(kept.error());
    // Named for the user: a link's target is reached through "..", which only the resolved folder
    // states plainly (the kept entry itself is named as it is, as it may be a link to a device).
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::weakly_canonical(kept->parent_path(), ec);
    // The move has already happened, so failing to resolve the folder is no error; the path is
    // returned as rename_aside gave it.
    if (ec) return std::optional<std::filesystem::path>(std::move(kept).value());
    return std::optional<std::filesystem::path>(folder / kept->filename());
}

Status save_config(const Config& config, const CookieProtection& protection, const std::filesystem::path& path) {
    // A linked settings file keeps its link: the file it names is written, in its own folder.
    const std::filesystem::path target = replace_target(path);
    // A folder that cannot be made says why (the write would only find it missing).
    if (auto made = create_folders(target.parent_path(), 0700); !made) return made;
    // The mode lets the owner read and write and nobody else. The whole text is built in memory
    // before replace_file starts.
    return replace_file(target, serialise_config(config, protection), 0600);
}

}  // namespace orvane
