// A player's art address is outside input: decoding it must never fail unsafely, and a local path
// it gives is absolute and free of NUL bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/art_fetch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    if (const auto path = orvane::file_url_path(url)) {
        if (path->empty() || (*path)[0] != '/' || path->find('\0') != std::string::npos) __builtin_trap();
    }
    return 0;
}
