# The real program under Xvfb, driven with xdotool, with oscdump as VRChat. Each test runs in a session
# of its own (tests/window/lib.sh: a network namespace, where the program's fixed listener port is the
# test's alone, a session bus, keyring and display of its own), so they run side by side and leave the
# desktop alone; without user namespaces they are skipped (exit 77), which `make check` reports and,
# under CI=true, counts as a failure (scripts/run-ctest). A window test counts as two processors: its
# program's rasterizer threads (two, LP_NUM_THREADS) draw beside the script and its peers, and on a
# 2-core machine one window test at a time is all that keeps up.
if(TARGET orvane-chatbox)
  # The stand-in of the lyrics service, for the Lyrics page's test and the walk.
  set(window_env "ASAN_OPTIONS=detect_leaks=0" ${ORVANE_TEST_ENV})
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
  # A window of another program, to move the focus to.
  add_executable(plain_window ${CMAKE_CURRENT_LIST_DIR}/tools/plain_window.cpp)
  target_link_libraries(plain_window PRIVATE X11::X11)
  list(APPEND window_env "PLAIN_WINDOW=$<TARGET_FILE:plain_window>")
  # Puts the characters of a text on keys of their own before xdotool types it (lib.sh type_text).
  add_executable(bind_keys ${CMAKE_CURRENT_LIST_DIR}/tools/bind_keys.cpp)
  target_link_libraries(bind_keys PRIVATE X11::X11)
  list(APPEND window_env "BIND_KEYS=$<TARGET_FILE:bind_keys>")
  file(GLOB window_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/window/*.sh)
  foreach(script ${window_tests})
    get_filename_component(name ${script} NAME_WE)
    if(name STREQUAL "lib" OR name STREQUAL "walk")
      continue()
    endif()
    add_test(NAME window.${name}
      COMMAND bash ${script} $<TARGET_FILE:orvane-chatbox> ${CMAKE_BINARY_DIR}/screenshots/window)
    set_tests_properties(window.${name} PROPERTIES
      ENVIRONMENT "${window_env}" TIMEOUT 300 PROCESSORS 2 SKIP_RETURN_CODE 77 LABELS window)
  endforeach()
  # The walk: each section (tests/window/walk/NAME.sh) from the same prepared settings and peers, as a
  # test of its own.
  file(GLOB walk_sections CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/window/walk/*.sh)
  foreach(section ${walk_sections})
    get_filename_component(name ${section} NAME_WE)
    add_test(NAME window.walk.${name}
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/window/walk.sh $<TARGET_FILE:orvane-chatbox>
              ${CMAKE_BINARY_DIR}/screenshots/window ${name})
    # The longest tests of the suite (one to four minutes): started first, also before CTest has
    # timed them once.
    set_tests_properties(window.walk.${name} PROPERTIES
      ENVIRONMENT "${window_env}" TIMEOUT 900 PROCESSORS 2 SKIP_RETURN_CODE 77 LABELS window COST 1000)
  endforeach()
endif()
