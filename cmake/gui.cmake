# The window: Dear ImGui 1.92 compiled from Debian's source package (fetched by
# scripts/setup.d/imgui.sh), the shell and pages, and the program.
if(ORVANE_FUZZ)
  return()  # the fuzzers need no window
endif()

set(ORVANE_IMGUI_DIR "${CMAKE_SOURCE_DIR}/build/third_party/imgui" CACHE PATH "Dear ImGui source tree")
if(NOT EXISTS "${ORVANE_IMGUI_DIR}/imgui.h")
  message(FATAL_ERROR "Dear ImGui's source is missing in ${ORVANE_IMGUI_DIR}: run scripts/setup")
endif()
file(STRINGS "${ORVANE_IMGUI_DIR}/imgui.h" imgui_version_line REGEX "^#define IMGUI_VERSION_NUM +[0-9]+")
string(REGEX MATCH "[0-9]+$" imgui_version_num "${imgui_version_line}")
if(NOT imgui_version_num OR imgui_version_num LESS 19200)
  message(FATAL_ERROR "Dear ImGui 1.92 or newer is needed, found IMGUI_VERSION_NUM ${imgui_version_num}")
endif()

find_package(glfw3 REQUIRED)
find_package(OpenGL REQUIRED)
find_package(Freetype REQUIRED)
# Drawing the world's scripts: bidi reordering and Arabic joining (FriBidi), canonical composition and
# each character's script (ICU).
pkg_check_modules(FRIBIDI REQUIRED IMPORTED_TARGET fribidi)
pkg_check_modules(ICU_UC REQUIRED IMPORTED_TARGET icu-uc)

add_library(orvane_imgui STATIC
  ${ORVANE_IMGUI_DIR}/imgui.cpp
  ${ORVANE_IMGUI_DIR}/imgui_draw.cpp
  ${ORVANE_IMGUI_DIR}/imgui_tables.cpp
  ${ORVANE_IMGUI_DIR}/imgui_widgets.cpp
  ${ORVANE_IMGUI_DIR}/misc/freetype/imgui_freetype.cpp
  ${ORVANE_IMGUI_DIR}/misc/cpp/imgui_stdlib.cpp
  ${ORVANE_IMGUI_DIR}/backends/imgui_impl_glfw.cpp
  ${ORVANE_IMGUI_DIR}/backends/imgui_impl_opengl3.cpp)
target_include_directories(orvane_imgui SYSTEM PUBLIC
  ${ORVANE_IMGUI_DIR} ${ORVANE_IMGUI_DIR}/backends ${ORVANE_IMGUI_DIR}/misc/cpp ${ORVANE_IMGUI_DIR}/misc/freetype)
# 32-bit characters: emoji and mathematical letters survive drawing and editing. Without SSE, ImGui's
# reciprocal square root (the normals of anti-aliased edges) is 1/sqrtf, exact on every processor,
# where SSE's rsqrtss is an approximation whose last bits differ between processor makers: the same
# shapes land on the same coordinates everywhere. src/shell/painters.cpp stops a build without it.
target_compile_definitions(orvane_imgui PUBLIC
  IMGUI_USE_WCHAR32 IMGUI_ENABLE_FREETYPE IMGUI_DISABLE_OBSOLETE_FUNCTIONS IMGUI_DEFINE_MATH_OPERATORS
  IMGUI_DISABLE_SSE)
target_compile_options(orvane_imgui PRIVATE -w)
target_link_libraries(orvane_imgui PUBLIC glfw OpenGL::GL Freetype::Freetype ${CMAKE_DL_LIBS})

# The icon font, copied from node_modules at configure time and embedded with .incbin: a C array of a
# file this large costs minutes to compile.
set(ORVANE_PHOSPHOR_DIR "${CMAKE_SOURCE_DIR}/node_modules/@phosphor-icons/web/src")
set(ORVANE_ASSET_DIR "${CMAKE_BINARY_DIR}/assets")
foreach(face regular/Phosphor fill/Phosphor-Fill)
  if(NOT EXISTS "${ORVANE_PHOSPHOR_DIR}/${face}.ttf")
    message(FATAL_ERROR "The icon font ${face}.ttf is missing in node_modules: run scripts/setup")
  endif()
  get_filename_component(face_name ${face} NAME)
  configure_file("${ORVANE_PHOSPHOR_DIR}/${face}.ttf" "${ORVANE_ASSET_DIR}/${face_name}.ttf" COPYONLY)
endforeach()
file(WRITE "${ORVANE_ASSET_DIR}/icon_fonts.S.in" [=[
    .section .rodata
    .balign 16
    .global orvane_icons_regular_begin
    .global orvane_icons_regular_end
orvane_icons_regular_begin:
    .incbin "@ORVANE_ASSET_DIR@/Phosphor.ttf"
orvane_icons_regular_end:
    .balign 16
    .global orvane_icons_fill_begin
    .global orvane_icons_fill_end
orvane_icons_fill_begin:
    .incbin "@ORVANE_ASSET_DIR@/Phosphor-Fill.ttf"
orvane_icons_fill_end:
    .section .note.GNU-stack,"",@progbits
]=])
configure_file("${ORVANE_ASSET_DIR}/icon_fonts.S.in" "${ORVANE_ASSET_DIR}/icon_fonts.S" @ONLY)
set_source_files_properties("${ORVANE_ASSET_DIR}/icon_fonts.S" PROPERTIES
  OBJECT_DEPENDS "${ORVANE_ASSET_DIR}/Phosphor.ttf;${ORVANE_ASSET_DIR}/Phosphor-Fill.ttf")

# The shell and the pages: everything of the window except the entry point.
file(GLOB_RECURSE ORVANE_GUI_SOURCES CONFIGURE_DEPENDS src/shell/*.cpp src/pages/*.cpp)
add_library(orvane_gui STATIC ${ORVANE_GUI_SOURCES} "${ORVANE_ASSET_DIR}/icon_fonts.S")
target_link_libraries(orvane_gui PUBLIC orvane_core orvane_imgui PkgConfig::FRIBIDI PkgConfig::ICU_UC)

add_executable(orvane-chatbox src/app/main.cpp)
target_link_libraries(orvane-chatbox PRIVATE orvane_gui)
