/*
 * Builds the start record; fields not set here keep their defaults.
 */
#include "base/shared.h"

namespace orvane {

Shared make_shared_state(Config config, Instant session_start) {
    Shared s;
    s.config = std::move(config);
    s.compose_state.session_start = session_start;
    return s;
}

}  // namespace orvane
