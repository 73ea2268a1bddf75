/*
 * Maps case through GLib, after decode_lossy has made the input the valid UTF-8 that GLib expects.
 */
#include "base/text_case.h"

#include <glib.h>

#include "base/text.h"

namespace orvane {

namespace {

template <typename Map>
std::string mapped(std::string_view text, Map map) {
    const std::string valid = decode_lossy(text);
    gchar* out = map(valid.data(), static_cast<gssize>(valid.size()));
    if (!out) return valid;
    std::string result(out);
    // GLib allocated the buffer for the caller, so it is freed once copied.
    g_free(out);
    return result;
}

}  // namespace

std::string lower_case(std::string_view text) { return mapped(text, g_utf8_strdown); }

std::string upper_case(std::string_view text) { return mapped(text, g_utf8_strup); }

}  // namespace orvane
