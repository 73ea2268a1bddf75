# The loopback web server of the client tests (tests/support/http_server.h) comes from cpp-httplib,
# which Debian ships as a library built with OpenSSL.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(orvane_test_support PUBLIC PkgConfig::HTTPLIB)
