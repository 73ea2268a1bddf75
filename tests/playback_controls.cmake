# The media buttons of the playback cards against a real MPRIS player (mpv with mpv-mpris), on a
# private session bus, with playerctl reading back what the player did.
if(NOT TARGET orvane_gui)
  return()
endif()
add_executable(media_controls_mpris_tests ${CMAKE_CURRENT_LIST_DIR}/pages/mpris/media_controls_mpris_test.cpp)
target_include_directories(media_controls_mpris_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(media_controls_mpris_tests PRIVATE orvane_gui_harness orvane_test_support GTest::gtest_main)
add_test(NAME gui.media_controls_mpris COMMAND dbus-run-session -- $<TARGET_FILE:media_controls_mpris_tests>)
# The window's code without a GPU, against another program: both labels, so that either selects it.
set_tests_properties(gui.media_controls_mpris PROPERTIES TIMEOUT 300
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;${ORVANE_TEST_ENV}" LABELS "gui;peer")

# A loopback stand-in of the lyrics service, for the Lyrics page's real-window test
# (tests/window/lyrics_page.sh, registered with the other window tests).
add_executable(lyrics_standin ${CMAKE_CURRENT_LIST_DIR}/tools/lyrics_standin.cpp)
target_link_libraries(lyrics_standin PRIVATE orvane_test_support)
