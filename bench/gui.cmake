# The GUI frame benchmark runs ImGui without a GPU through the test harness.
target_link_libraries(orvane_bench PRIVATE orvane_gui_harness)
