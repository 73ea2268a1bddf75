// LRC text from the lyrics service: any bytes must parse without a crash, and what comes out is sorted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sources/lrc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto lines = orvane::parse_lrc(std::string_view(reinterpret_cast<const char*>(data), size));
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (lines[i].time < lines[i - 1].time) std::abort();
    for (const auto& line : lines)
        if (line.time.count() < 0) std::abort();
    return 0;
}
