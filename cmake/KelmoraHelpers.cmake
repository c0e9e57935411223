# Small helpers shared by the area fragments under lib/cmake, tests/cmake and bench/cmake.

# kelmora_add_gtest(<name> SOURCES ... [LIBS ...] [ENVIRONMENT ...] [LABELS ...] [WRAPPER ...])
# A GoogleTest executable registered with CTest as one test.
function(kelmora_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENVIRONMENT;LABELS;WRAPPER" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/qt_gtest_main.cpp)
  target_link_libraries(${name} PRIVATE kelmora_core GTest::gtest GTest::gmock ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/lib ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${ARG_WRAPPER} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;DBUS_SESSION_BUS_ADDRESS=disabled:;${ARG_ENVIRONMENT}"
    LABELS "unit;${ARG_LABELS}" TIMEOUT 300)
endfunction()

# kelmora_add_qtest(<name> SOURCES ... [LIBS ...] [ENVIRONMENT ...] [LABELS ...] [WRAPPER ...])
# A Qt Test widget test, run on the offscreen platform.
function(kelmora_add_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENVIRONMENT;LABELS;WRAPPER" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kelmora_ui Qt6::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/lib ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${ARG_WRAPPER} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;DBUS_SESSION_BUS_ADDRESS=disabled:;${ARG_ENVIRONMENT}"
    LABELS "widget;${ARG_LABELS}" TIMEOUT 300)
endfunction()

# Includes every *.cmake fragment of a folder, in name order.
macro(kelmora_include_fragments dir)
  file(GLOB _kelmora_fragments CONFIGURE_DEPENDS "${dir}/*.cmake")
  list(SORT _kelmora_fragments)
  foreach(_fragment IN LISTS _kelmora_fragments)
    include(${_fragment})
  endforeach()
endmacro()
