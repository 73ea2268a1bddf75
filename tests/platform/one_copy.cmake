# Copies of the one-copy machinery in processes of their own (the settings folder's lock, front
# requests and their answers), all of one executable: a request goes only to a copy of the program
# that sends it.
add_executable(running_copy_tool ${CMAKE_CURRENT_SOURCE_DIR}/tools/running_copy_tool.cpp)
target_link_libraries(running_copy_tool PRIVATE orvane_core)
add_dependencies(platform_tests running_copy_tool)
target_compile_definitions(platform_tests PRIVATE RUNNING_COPY_TOOL="$<TARGET_FILE:running_copy_tool>")
