// Answers of the VRChat API and the avatar index are outside input: the cookie extraction, the JSON
// field reads and the index's "saved" count must never crash or throw.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vrchat/avatar_share.h"
#include "vrchat/vrc_session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> cookies;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        cookies.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    const auto cookie = extract_auth_cookie(cookies);
    if (cookie && (cookie->size() <= 5 || cookie->compare(0, 5, "auth=") != 0)) __builtin_trap();
    const auto body = nlohmann::json::parse(text, nullptr, false);
    (void)json_string(body, "displayName");
    (void)json_string(body, "currentAvatar");
    (void)saved_count(text);
    (void)clean_avatar_name(text);
    (void)is_avatar_id(text);
    (void)index_site_base(text);
    return 0;
}
