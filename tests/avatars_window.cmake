# The Avatars page on the real program under Xvfb: wearing from a tile reaches oscdump, and
# screenshots with 0, 3 and 20 saved avatars in a narrow and a wide window.
if(NOT TARGET orvane-chatbox)
  return()
endif()
add_test(NAME gui_window.avatars_page
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/avatars-window $<TARGET_FILE:orvane-chatbox> ${CMAKE_BINARY_DIR}/screenshots)
set_tests_properties(gui_window.avatars_page PROPERTIES
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0" TIMEOUT 300 LABELS window RESOURCE_LOCK real_window)
