// decode_osc on arbitrary datagrams: it must never crash or read past the input, every text it gives
// is valid UTF-8 without zero bytes in the address, and what it decoded encodes back to the same message.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/osc.h"
#include "base/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<orvane::OscMessage> messages;
    orvane::decode_osc(std::span<const std::uint8_t>(data, size), messages);
    for (const auto& m : messages) {
        if (m.address.find('\0') != std::string::npos || orvane::decode_lossy(m.address) != m.address) std::abort();
        std::vector<orvane::OscArg> args;
        if (const auto* s = std::get_if<std::string>(&m.value)) {
            if (s->find('\0') != std::string::npos || orvane::decode_lossy(*s) != *s) std::abort();
            args.push_back(orvane::OscArg::str(*s));
        } else if (const auto* b = std::get_if<bool>(&m.value)) {
            args.push_back(orvane::OscArg::boolean(*b));
        } else if (const auto* f = std::get_if<float>(&m.value)) {
            args.push_back(orvane::OscArg::float32(*f));
        } else {
            continue;  // integers are never sent
        }
        std::vector<orvane::OscMessage> again;
        orvane::decode_osc(orvane::encode_osc(m.address, args), again);
        if (again.size() != 1 || again[0].address != m.address || again[0].value.index() != m.value.index()) std::abort();
        if (const auto* f = std::get_if<float>(&m.value)) {
            if (std::bit_cast<std::uint32_t>(*f) != std::bit_cast<std::uint32_t>(std::get<float>(again[0].value)))
                std::abort();
        } else if (again[0].value != m.value) {
            std::abort();
        }
    }
    return 0;
}
