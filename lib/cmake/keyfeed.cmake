# Auto-type: the keyfeed helper program, and the app's side that starts it.

# The helper's operating-system-free parts and its keyboard binding, shared by the
# program and its tests. Plain C++: the helper links no Qt.
add_library(keyfeed_input STATIC
  helpers/keyfeed/keyfeed_records.cpp
  helpers/keyfeed/keyfeed_windows.cpp)
target_include_directories(keyfeed_input PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/helpers/keyfeed)
if(NOT WIN32)
  pkg_check_modules(KEYFEED_X11 REQUIRED IMPORTED_TARGET x11 xtst xkbcommon)
  target_sources(keyfeed_input PRIVATE helpers/keyfeed/keyfeed_x11.cpp)
  target_link_libraries(keyfeed_input PUBLIC PkgConfig::KEYFEED_X11)
endif()

add_executable(keyfeed helpers/keyfeed/main.cpp)
target_link_libraries(keyfeed PRIVATE keyfeed_input)
set_target_properties(keyfeed_input keyfeed PROPERTIES AUTOMOC OFF AUTORCC OFF)
# The app starts the helper from its own directory.
get_target_property(_kelmora_runtime_dir kelmora RUNTIME_OUTPUT_DIRECTORY)
if(NOT _kelmora_runtime_dir)
  set(_kelmora_runtime_dir ${CMAKE_CURRENT_BINARY_DIR})
endif()
set_target_properties(keyfeed PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_kelmora_runtime_dir})
if(WIN32)
  # No console window: graphical subsystem with a wWinMain entry.
  set_target_properties(keyfeed PROPERTIES WIN32_EXECUTABLE TRUE)
  target_link_options(keyfeed PRIVATE -municode)
endif()
add_dependencies(kelmora keyfeed)

target_sources(kelmora_core PRIVATE keyfeed_service.cpp platform/window_activation.cpp)
target_sources(kelmora_ui PRIVATE platform/window_activation_widget.cpp)
