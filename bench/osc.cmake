# The OSC codec is measured side by side with liblo's on the same messages.
pkg_check_modules(LIBLO REQUIRED IMPORTED_TARGET liblo)
target_link_libraries(orvane_bench PRIVATE PkgConfig::LIBLO)
