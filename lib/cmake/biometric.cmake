# Biometric unlock: the fingerprint backend over fprintd (Linux), Windows Hello
# (Windows), the prompt shown while a fingerprint is verified, and the settings switch.
target_sources(kelmora_core PRIVATE platform/local_auth_prompt.cpp)
if(WIN32)
  # The Windows Hello backend (platform/windows/local_auth_windows_hello.cpp) is added
  # with the biometric service; it needs C++/WinRT.
  target_link_libraries(kelmora_core PUBLIC windowsapp)
else()
  target_sources(kelmora_core PRIVATE platform/linux/local_auth_fprintd.cpp)
  target_link_libraries(kelmora_core PUBLIC Qt6::DBus QCoro6::DBus)
endif()

target_sources(kelmora_ui PRIVATE
  fingerprint_prompt_dialog.cpp
  toggle_switch.cpp
  biometric_enable_dialog.cpp
  biometric_switch_row.cpp)
