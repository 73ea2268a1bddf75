#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding), through libsodium.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

std::string base64_encode(std::string_view bytes);
std::string base64_encode(const unsigned char* data, std::size_t size);
// Nothing when the text is not exactly one Base64 value.
std::optional<std::vector<unsigned char>> base64_decode(std::string_view text);

}  // namespace orvane
