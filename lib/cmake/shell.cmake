# Application shell: the UI layer every screen builds on, the root window, the
# welcome, set-up and unlock screens, automatic locking and the biometric service.

target_sources(kelmora_ui PRIVATE
  ui/theme.cpp
  ui/icons.cpp
  ui/icons.qrc
  ui/navigator.cpp
  ui/page.cpp
  ui/dialogs.cpp
  ui/bottom_sheet.cpp
  ui/snack_bar.cpp
  ui/progress_spinner.cpp
  ui/busy_button.cpp
  ui/text_field.cpp
  ui/strength_bar.cpp
  ui/privacy_layer.cpp
  ui/app_lifecycle_listener.cpp
  ui/pointer_activity_filter.cpp
)

# Biometric service over the local-authentication backend of the OS.
target_sources(kelmora_core PRIVATE
  biometric_service.cpp
  platform/local_auth.cpp)
if(WIN32)
  # C++/WinRT (Windows SDK) for UserConsentVerifier.
  target_sources(kelmora_core PRIVATE platform/windows/local_auth_windows_hello.cpp)
  target_link_libraries(kelmora_core PRIVATE windowsapp)
else()
  target_sources(kelmora_core PRIVATE
    platform/linux/local_auth_unavailable.cpp
    platform/linux/local_auth_linux.cpp)
endif()

# Root window, screens and the automatic lock.
target_sources(kelmora_ui PRIVATE
  my_app.cpp
  welcome_screen.cpp
  setup_screen.cpp
  login_screen.cpp
  auto_lock_service.cpp)
