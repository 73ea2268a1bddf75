#pragma once
// This machine's IPv4 UDP endpoints, read from the kernel's table (/proc/net/udp).
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"

namespace orvane {

inline constexpr const char* proc_udp_table = "/proc/net/udp";

// The local port of every row of the table at `path`. An unreadable or malformed table is an error.
Result<std::vector<std::uint16_t>> udp_local_ports(const std::string& path = proc_udp_table);

// Whether any IPv4 UDP endpoint on this machine has `port` as its local port.
Result<bool> udp_port_in_use(std::uint16_t port, const std::string& path = proc_udp_table);

}  // namespace orvane
