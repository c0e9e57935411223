# Application shell: the UI layer, the root window and its screens, auto-lock and
# the biometric service.
kelmora_add_qtest(shell_ui_layer_test SOURCES shell/ui_layer_test.cpp)
# Needs a real Secret Service (the protected store) in a private session bus.
kelmora_add_qtest(shell_screens_test SOURCES shell/shell_screens_test.cpp
  WRAPPER ${CMAKE_CURRENT_SOURCE_DIR}/support/with-keyring)
kelmora_add_gtest(shell_biometric_service_test SOURCES shell/biometric_service_test.cpp
  WRAPPER ${CMAKE_CURRENT_SOURCE_DIR}/support/with-keyring)
