# The real program under Xvfb, driven with xdotool, with oscdump as VRChat. One at a time: they all
# own the program's fixed listener port.
if(TARGET orvane-chatbox)
  # The stand-in of the lyrics service, for the Lyrics page's test and the walk.
  set(window_env "ASAN_OPTIONS=detect_leaks=0")
  if(TARGET lyrics_standin)
    list(APPEND window_env "LYRICS_STANDIN=$<TARGET_FILE:lyrics_standin>")
  endif()
  # The stand-in of the VRChat web API and the avatar index, for the walk's Settings section.
  if(TARGET vrchat_api_standin)
    list(APPEND window_env "VRCHAT_API_STANDIN=$<TARGET_FILE:vrchat_api_standin>")
  endif()
  # The program's cookie key in the test's keyring, for a login saved sealed.
  if(TARGET cookie_key_tool)
    list(APPEND window_env "COOKIE_KEY_TOOL=$<TARGET_FILE:cookie_key_tool>")
  endif()
  # Closes the window as a window manager's close button does (the walk's clean exit).
  find_package(X11 REQUIRED)
  add_executable(close_window ${CMAKE_CURRENT_LIST_DIR}/tools/close_window.cpp)
  target_link_libraries(close_window PRIVATE X11::X11)
  list(APPEND window_env "CLOSE_WINDOW=$<TARGET_FILE:close_window>")
  file(GLOB window_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/window/*.sh)
  foreach(script ${window_tests})
    get_filename_component(name ${script} NAME_WE)
    if(name STREQUAL "lib")
      continue()
    endif()
    add_test(NAME window.${name}
      COMMAND bash ${script} $<TARGET_FILE:orvane-chatbox> ${CMAKE_BINARY_DIR}/screenshots/window)
    set_tests_properties(window.${name} PROPERTIES
      ENVIRONMENT "${window_env}" TIMEOUT 120 RESOURCE_LOCK real_window LABELS window)
    if(name STREQUAL "walk")
      set_tests_properties(window.walk PROPERTIES TIMEOUT 900)
    endif()
  endforeach()
endif()
