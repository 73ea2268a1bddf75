# The real program under Xvfb, driven with xdotool, with oscdump as VRChat. One at a time: they all
# own the program's fixed listener port.
if(TARGET orvane-chatbox)
  file(GLOB window_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/window/*.sh)
  foreach(script ${window_tests})
    get_filename_component(name ${script} NAME_WE)
    if(name STREQUAL "lib")
      continue()
    endif()
    add_test(NAME window.${name}
      COMMAND bash ${script} $<TARGET_FILE:orvane-chatbox> ${CMAKE_BINARY_DIR}/screenshots/window)
    set_tests_properties(window.${name} PROPERTIES
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0" TIMEOUT 120 RESOURCE_LOCK real_window LABELS window)
  endforeach()
endif()
