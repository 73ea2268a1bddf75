# Processes of their own for the tests of one running copy: one that takes a settings folder's lock
# (held, let go at exit, free after kill -9), and one that takes front requests.
foreach(tool instance_lock_tool front_request_tool)
  add_executable(${tool} ${CMAKE_CURRENT_SOURCE_DIR}/tools/${tool}.cpp)
  target_link_libraries(${tool} PRIVATE orvane_core)
  add_dependencies(platform_tests ${tool})
endforeach()
target_compile_definitions(platform_tests PRIVATE
  INSTANCE_LOCK_TOOL="$<TARGET_FILE:instance_lock_tool>" FRONT_REQUEST_TOOL="$<TARGET_FILE:front_request_tool>")
