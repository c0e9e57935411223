# Vault screens: the main list, the entry form and details, the clipboard, the
# category page and dialogs, and the settings page with its dialogs.
target_sources(kelmora_core PRIVATE password_list_model.cpp)
target_sources(kelmora_ui PRIVATE
  home_page.cpp
  password_list_delegate.cpp
  category_filter_bar.cpp
  password_form_dialog.cpp
  password_details_dialog.cpp
  clipboard_manager.cpp
  category_name_dialog.cpp
  manage_categories_screen.cpp
  settings_row.cpp
  settings_screen.cpp
  auto_lock_dialog.cpp
  close_vault_dialog.cpp)
if(WIN32)
  target_sources(kelmora_ui PRIVATE platform/windows/secret_clipboard_windows.cpp)
else()
  target_sources(kelmora_ui PRIVATE platform/linux/secret_clipboard_linux.cpp)
endif()
