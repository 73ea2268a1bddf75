/*
 * Converts between bytes and Base64 text; encoding trims the NUL that libsodium writes, decoding
 * trims the spare room it reserved.
 */
#include "platform/base64.h"

#include <sodium.h>

namespace orvane {

namespace {
constexpr int variant = sodium_base64_VARIANT_ORIGINAL;
}

std::string base64_encode(const unsigned char* data, std::size_t size) {
    std::string out(sodium_base64_ENCODED_LEN(size, variant), '\0');
    sodium_bin2base64(out.data(), out.size(), data, size, variant);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

std::string base64_encode(std::string_view bytes) {
    return base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::optional<std::vector<unsigned char>> base64_decode(std::string_view text) {
    // Rounded up to whole groups: 4 characters reserve 6 bytes and "TWFu" fills 3.
    std::vector<unsigned char> out(text.size() / 4 * 3 + 3);
    std::size_t len = 0;
    const char* end = nullptr;
    // Because `end` is asked for, libsodium reports leftover text there instead of failing, hence
    // the second test.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, &end, variant) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(len);
    return out;
}

}  // namespace orvane
