// Steam's libraryfolders.vdf is read from the user's home: any bytes must parse without harm.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/vrchat_logs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto paths = orvane::steam_library_paths(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& p : paths)
        if (p.empty()) __builtin_trap();
    return 0;
}
