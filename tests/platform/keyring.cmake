# Tests against a real Secret Service (gnome-keyring on a private session bus), run as one program
# under with-keyring.sh.
add_executable(keyring_tests ${CMAKE_CURRENT_SOURCE_DIR}/platform/keyring/secret_service_test.cpp)
target_link_libraries(keyring_tests PRIVATE orvane_test_support GTest::gtest_main)
# Copies of the program's key handling in processes of their own, for the test of copies that start
# at once.
add_dependencies(keyring_tests cookie_key_tool)
target_compile_definitions(keyring_tests PRIVATE COOKIE_KEY_TOOL="$<TARGET_FILE:cookie_key_tool>")
add_test(NAME platform.keyring
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/platform/with-keyring.sh $<TARGET_FILE:keyring_tests>)
set_tests_properties(platform.keyring PROPERTIES
  ENVIRONMENT "ORVANE_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data" LABELS peer TIMEOUT ${ORVANE_TEST_TIMEOUT})

# The same keyring unlocked, locked, then unlocked again (with-locked-keyring.sh); the locked run
# also starts the window without a GPU.
if(TARGET orvane_gui)
  add_executable(locked_keyring_tests ${CMAKE_CURRENT_SOURCE_DIR}/platform/keyring/locked_keyring_test.cpp)
  target_link_libraries(locked_keyring_tests PRIVATE orvane_gui_harness orvane_test_support GTest::gtest_main)
  add_test(NAME platform.locked_keyring
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/platform/with-locked-keyring.sh $<TARGET_FILE:locked_keyring_tests>)
  set_tests_properties(platform.locked_keyring PROPERTIES
    ENVIRONMENT "ORVANE_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data;ASAN_OPTIONS=detect_leaks=0" TIMEOUT 180 LABELS peer)
endif()
