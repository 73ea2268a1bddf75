# The window's tests. "gui." tests run ImGui without a GPU; "gui_window." tests open the real window
# under Xvfb (the sanitizer runs leave those out). Mesa's drivers leak, so LeakSanitizer is off for
# the real window only.
if(NOT TARGET orvane_gui)
  return()
endif()

add_library(orvane_gui_harness STATIC support/gui/gui_harness.cpp)
target_include_directories(orvane_gui_harness PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(orvane_gui_harness PUBLIC orvane_gui GTest::gtest)

file(GLOB gui_test_sources CONFIGURE_DEPENDS shell/*_test.cpp pages/*_test.cpp)
add_executable(gui_tests ${gui_test_sources})
target_link_libraries(gui_tests PRIVATE orvane_gui_harness orvane_test_support GTest::gtest_main)
# The icon names are checked against the icon font's style sheets and src/shell/icons.h.
target_compile_definitions(gui_tests PRIVATE ORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
gtest_discover_tests(gui_tests TEST_PREFIX "gui." DISCOVERY_TIMEOUT 60)
orvane_discovered_test_properties(gui_tests gui)

# The real program under Xvfb, one screenshot per start page, written to build/screenshots; in a
# session of its own like the window tests (tests/window.cmake), skipped without one.
add_test(NAME gui_window.screenshots
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/screenshots $<TARGET_FILE:orvane-chatbox> ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(gui_window.screenshots PROPERTIES
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;${ORVANE_TEST_ENV}" LABELS window TIMEOUT 300 PROCESSORS 2 SKIP_RETURN_CODE 77)

# Without a display the run loop cannot start: the program says why and ends with exit code 1. Its
# settings folder leads nowhere, so a line about that may come first.
add_test(NAME gui.program_without_display
  COMMAND bash -c "out=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME=/dev/null/orvane-test-home \"$0\" 2>&1); rc=$?; echo \"$out\"; [ $rc -eq 1 ] && grep -q '^Error: ' <<<\"$out\""
          $<TARGET_FILE:orvane-chatbox>)
set_tests_properties(gui.program_without_display PROPERTIES LABELS gui TIMEOUT ${ORVANE_TEST_TIMEOUT}
  ENVIRONMENT "${ORVANE_TEST_ENV}")
