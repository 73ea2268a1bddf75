/*
 * Reads the local ports out of a kernel UDP table and answers whether a given port is among them.
 * Parsing is strict: one row that does not fit fails the whole call, so a port is never reported
 * free on the strength of a half-understood table.
 */
#include "platform/udp_endpoints.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>

namespace orvane {

namespace {
// A row reads "  sl: local_address rem_address st ...", the local address as "HEXADDR:HEXPORT".
bool parse_local_port(std::string_view row, std::uint16_t& port) {
    std::istringstream fields{std::string(row)};
    std::string slot, local;
    if (!(fields >> slot >> local) || slot.empty() || slot.back() != ':') return false;
    const auto colon = local.find(':');
    if (colon == std::string::npos || colon + 1 >= local.size()) return false;
    const char* begin = local.data() + colon + 1;
    const char* end = local.data() + local.size();
    unsigned value = 0;
    const auto [stop, ec] = std::from_chars(begin, end, value, 16);
    // The port is hexadecimal and must fill the rest of the field: "0100007F:1F90" gives 8080,
    // while trailing characters or a value above FFFF refuse the row.
    if (ec != std::errc{} || stop != end || value > 0xFFFF) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}
}  // namespace

Result<std::vector<std::uint16_t>> udp_local_ports(const std::string& path) {
    std::ifstream in(path);
    if (!in) return make_error("cannot read " + path);
    std::string line;
    if (!std::getline(in, line)) return make_error("empty endpoint table " + path);  // the header
    std::vector<std::uint16_t> ports;
    while (std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::uint16_t port;
        if (!parse_local_port(line, port)) return make_error("malformed endpoint row in " + path);
        ports.push_back(port);
    }
    // getline stops the loop both at the end of the file and on a read failure; this tells them
    // apart, so a partial list is not returned as complete.
    if (in.bad()) return make_error("cannot read " + path);
    return ports;
}

Result<bool> udp_port_in_use(std::uint16_t port, const std::string& path) {
    auto ports = udp_local_ports(path);
    if (!ports) return make_error(ports.error());
    return std::find(ports->begin(), ports->end(), port) != ports->end();
}

}  // namespace orvane
