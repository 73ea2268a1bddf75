// A lyrics service answer: parsed without exceptions, then read as the client reads it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "sources/lyrics_client.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = nlohmann::json::parse(std::string_view(reinterpret_cast<const char*>(data), size), nullptr, false);
    if (value.is_discarded()) return 0;
    (void)orvane::parse_lyrics(value);
    for (const double d : {0.0, 200.0}) {
        const auto pick = orvane::pick_search_result(value, d);
        if (pick) {
            // A pick has to be an index into an array: with three results 0 to 2 pass and 3
            // aborts. Checking first matters because operator[] on a const json value does no
            // bounds check of its own.
            if (!value.is_array() || *pick >= value.size()) std::abort();
            (void)orvane::parse_lyrics(value[*pick]);
        }
    }
    return 0;
}
