# Tests against a real Secret Service (gnome-keyring on a private session bus), run as one program
# under with-keyring.sh.
add_executable(keyring_tests ${CMAKE_CURRENT_SOURCE_DIR}/platform/keyring/secret_service_test.cpp)
target_link_libraries(keyring_tests PRIVATE orvane_test_support GTest::gtest_main)
add_test(NAME platform.keyring
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/platform/with-keyring.sh $<TARGET_FILE:keyring_tests>)
set_tests_properties(platform.keyring PROPERTIES
  ENVIRONMENT "ORVANE_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data" LABELS peer TIMEOUT ${ORVANE_TEST_TIMEOUT})
