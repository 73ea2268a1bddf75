# The media watcher against a real MPRIS player (mpv with mpv-mpris), on a private session bus so
# that parallel test programs and the desktop's own players never meet.
add_executable(media_mpris_tests ${CMAKE_CURRENT_LIST_DIR}/mpris/media_mpris_test.cpp)
target_link_libraries(media_mpris_tests PRIVATE orvane_test_support GTest::gtest_main)
add_test(NAME sources.media_mpris COMMAND dbus-run-session -- $<TARGET_FILE:media_mpris_tests>)
set_tests_properties(sources.media_mpris PROPERTIES LABELS peer TIMEOUT ${ORVANE_TEST_TIMEOUT}
  ENVIRONMENT "${ORVANE_TEST_ENV}")
