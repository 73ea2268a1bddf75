#pragma once
// Reading files named by outside input (a player's art address, VRChat's log): only regular files,
// opened without blocking so a FIFO or device under that name can never stall the reader.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/result.h"

namespace orvane {

// The whole file, which must hold between min_bytes and max_bytes bytes.
Result<std::vector<std::uint8_t>> read_regular_file(const std::filesystem::path& path, std::size_t min_bytes,
                                                    std::size_t max_bytes);

// At most the first max_bytes bytes of the file.
Result<std::string> read_file_head(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace orvane
