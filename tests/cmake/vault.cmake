# Vault screens: widget tests on a real database file in a temporary HOME.
foreach(_vault_test
    home_page_test
    password_form_dialog_test
    password_details_dialog_test
    manage_categories_screen_test
    settings_screen_test)
  kelmora_add_qtest(${_vault_test} SOURCES vault/${_vault_test}.cpp vault/vault_test_support.h LABELS vault)
endforeach()

# Not a test: takes the documentation screenshots (scripts/screenshots-vault runs it under Xvfb).
add_executable(vault_screenshots vault/vault_screenshots.cpp vault/vault_test_support.h)
target_link_libraries(vault_screenshots PRIVATE kelmora_ui Qt6::Test)
target_include_directories(vault_screenshots PRIVATE ${PROJECT_SOURCE_DIR}/lib ${PROJECT_SOURCE_DIR}/tests)
