# The system monitor's benchmarks build a made-up /proc with the test helpers.
target_link_libraries(orvane_bench PRIVATE orvane_test_support)
