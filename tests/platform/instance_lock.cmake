# A second process that takes a settings folder's lock, for the lock's tests across processes (held,
# let go at exit, free after kill -9).
add_executable(instance_lock_tool ${CMAKE_CURRENT_SOURCE_DIR}/tools/instance_lock_tool.cpp)
target_link_libraries(instance_lock_tool PRIVATE orvane_core)
add_dependencies(platform_tests instance_lock_tool)
target_compile_definitions(platform_tests PRIVATE INSTANCE_LOCK_TOOL="$<TARGET_FILE:instance_lock_tool>")
