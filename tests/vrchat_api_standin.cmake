# A loopback stand-in of the VRChat web API and the avatar index, for the walk of the real window
# (tests/window/walk.sh, registered with the other window tests).
add_executable(vrchat_api_standin ${CMAKE_CURRENT_LIST_DIR}/tools/vrchat_api_standin.cpp)
target_link_libraries(vrchat_api_standin PRIVATE orvane_test_support)
