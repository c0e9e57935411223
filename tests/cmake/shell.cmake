# Application shell: the UI layer, the root window and its screens, auto-lock and
# the biometric service.
kelmora_add_qtest(shell_ui_layer_test SOURCES shell/ui_layer_test.cpp)
