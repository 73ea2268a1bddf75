# The program's cookie key in a real keyring, for the real-window tests of a login saved sealed
# (registered with the other window tests, which find it as COOKIE_KEY_TOOL).
add_executable(cookie_key_tool ${CMAKE_CURRENT_LIST_DIR}/tools/cookie_key_tool.cpp)
target_link_libraries(cookie_key_tool PRIVATE orvane_core)
