// VRChat's log is outside input: any bytes, split into lines as the catalog does, must parse without
// a crash and keep the catalog's caps and invariants.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/text.h"
#include "vrchat/avatar_catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    AvatarCatalog c;
    c.current_avatar_id = "avtr_fuzz";
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t lf = bytes.find('\n', start);
        if (lf == std::string_view::npos) lf = bytes.size();
        parse_log_line(c, bytes.substr(start, lf - start));
        record_own_avatar(c);
        start = lf + 1;
    }
    if (c.seen.size() > seen_avatars_cap || c.own_avatars.size() > own_avatars_cap) __builtin_trap();
    for (const auto& s : c.seen) {
        if (s.player.empty() || s.avatar.empty() || decode_lossy(s.player) != s.player) __builtin_trap();
    }
    return 0;
}
