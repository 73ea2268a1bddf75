#pragma once
// Reading files named by outside input (a player's art address, VRChat's log): only regular files,
// opened without blocking so a FIFO or device under that name can never stall the reader.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"

namespace orvane {

// The whole file, which must hold between min_bytes and max_bytes bytes.
Result<std::vector<std::uint8_t>> read_regular_file(const std::filesystem::path& path, std::size_t min_bytes,
                                                    std::size_t max_bytes);

// What a file holds from `offset` to its end (at most max_bytes of it), or from its start when it is
// now shorter than that (it was cut or replaced). `seek` is where reading began; on a failure after
// opening, bytes is empty.
struct AppendedBytes {
    std::string bytes;
    std::uint64_t seek = 0;
};
Result<AppendedBytes> read_from_offset(const std::filesystem::path& path, std::uint64_t offset,
                                       std::size_t max_bytes = SIZE_MAX);

// At most the first max_bytes bytes of the file.
Result<std::string> read_file_head(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace orvane
