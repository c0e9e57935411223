# Application shell: the UI layer, the root window and its screens, auto-lock and
# the biometric service.
kelmora_add_qtest(shell_ui_layer_test SOURCES shell/ui_layer_test.cpp)
# Needs a real Secret Service (the protected store) in a private session bus.
kelmora_add_qtest(shell_screens_test SOURCES shell/shell_screens_test.cpp
  WRAPPER ${CMAKE_CURRENT_SOURCE_DIR}/support/with-keyring)
kelmora_add_gtest(shell_biometric_service_test SOURCES shell/biometric_service_test.cpp
  WRAPPER ${CMAKE_CURRENT_SOURCE_DIR}/support/with-keyring)
# The start sequence ends with a reason and a failure status on an unreadable store.
add_test(NAME shell_start_failure_test
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/shell/start_failure_test.sh $<TARGET_FILE:kelmora>)
set_tests_properties(shell_start_failure_test PROPERTIES
  ENVIRONMENT "PREFS_FILE=preferences.json;DBUS_SESSION_BUS_ADDRESS=disabled:" LABELS "widget" TIMEOUT 60)
