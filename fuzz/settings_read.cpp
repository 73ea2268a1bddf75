// Any bytes as the settings file: the start gets either every default or the file's own values,
// never a crash and never part of a file. What was read is written and read back the same.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/settings_file.h"
#include "engine/settings_json.h"

using namespace orvane;

namespace {
void require(bool condition) {
    if (!condition) std::abort();
}

// nlohmann refuses numbers beyond the double range, which standard JSON allows.
bool fits_double(const strict_json::Value& v) {
    if (v.kind == strict_json::Value::Kind::Number) return std::isfinite(std::strtod(v.text.c_str(), nullptr));
    for (const auto& item : v.items)
        if (!fits_double(item)) return false;
    for (const auto& member : v.members)
        if (!fits_double(member.value)) return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const CookieProtection protection([] {
        CookieKey key;
        key.fill(0x5a);
        return key;
    }());
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const auto parsed = parse_config(text);
    const Config loaded = config_from_text(text, protection);
    if (!parsed) {
        require(loaded == config_defaults());
        return 0;
    }

    // Only standard JSON is taken.
    std::string_view json = text;
    while (json.starts_with("\xEF\xBB\xBF")) json.remove_prefix(3);
    if (fits_double(*strict_json::parse(json))) require(nlohmann::json::accept(json.begin(), json.end()));

    // The file's values, with the cookie opened and the order completed.
    Config expected = *parsed;
    expected.vrc_cookie = protection.unprotect(parsed->vrc_cookie);
    expected.order = normalise_order(parsed->order);
    require(loaded == expected);
    require(loaded.order.size() == all_modules.size());

    require(config_from_text(serialise_config(loaded, protection), protection) == loaded);
    return 0;
}
