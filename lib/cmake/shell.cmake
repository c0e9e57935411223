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
