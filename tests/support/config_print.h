#pragma once
// Settings records in test failures: a printer that names the fields that differ from the defaults,
// and a matcher that names each field that differs from the expected record, with both values.
#include <ostream>

#include <gmock/gmock.h>

#include "base/config.h"

namespace orvane {

// "Config{defaults}" or "Config{defaults but port 9001, title "x"}".
void PrintTo(const Config& config, std::ostream* os);

namespace test {

// Equal as Config's own operator== says; a mismatch lists every field that differs, e.g.
// `port is 9001, expected 9000`.
::testing::Matcher<const Config&> SameConfig(const Config& expected);

}  // namespace test
}  // namespace orvane
