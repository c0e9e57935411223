# Auto-type: the keyfeed helper's own parts, the app's launcher, and the end-to-end run
# against real windows on a private X server with openbox.

kelmora_add_gtest(keyfeed_records_test
  SOURCES keyfeed/keyfeed_records_test.cpp
  LIBS keyfeed_input)

kelmora_add_gtest(keyfeed_service_test
  SOURCES keyfeed/keyfeed_service_test.cpp)
target_compile_definitions(keyfeed_service_test PRIVATE KEYFEED_PATH="$<TARGET_FILE:keyfeed>")
add_dependencies(keyfeed_service_test keyfeed)

# The window the end-to-end test types into.
add_executable(keyfeed_target keyfeed/keyfeed_target.cpp)
target_link_libraries(keyfeed_target PRIVATE Qt6::Widgets)

kelmora_add_gtest(keyfeed_e2e_test
  SOURCES keyfeed/keyfeed_e2e_test.cpp
  LIBS keyfeed_input
  LABELS x11
  WRAPPER ${CMAKE_CURRENT_SOURCE_DIR}/support/with-xvfb-openbox)
target_compile_definitions(keyfeed_e2e_test PRIVATE
  KEYFEED_PATH="$<TARGET_FILE:keyfeed>" KEYFEED_TARGET_PATH="$<TARGET_FILE:keyfeed_target>")
add_dependencies(keyfeed_e2e_test keyfeed keyfeed_target)

# Auto-type from the details dialog. The test program sits next to keyfeed, as the app
# does, so that the dialog's launcher finds the helper in its own directory.
kelmora_add_qtest(auto_type_dialog_test
  SOURCES keyfeed/auto_type_dialog_test.cpp
  LABELS x11
  WRAPPER ${CMAKE_CURRENT_SOURCE_DIR}/support/with-xvfb-openbox)
target_compile_definitions(auto_type_dialog_test PRIVATE KEYFEED_TARGET_PATH="$<TARGET_FILE:keyfeed_target>")
get_target_property(_keyfeed_dir keyfeed RUNTIME_OUTPUT_DIRECTORY)
set_target_properties(auto_type_dialog_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_keyfeed_dir})
add_dependencies(auto_type_dialog_test keyfeed keyfeed_target)

# The typing runs on fixed delays, as the helper's design has it: keep other tests from
# loading the machine while keys travel.
set_tests_properties(keyfeed_e2e_test auto_type_dialog_test PROPERTIES RUN_SERIAL TRUE)
