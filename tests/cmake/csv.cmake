# CSV exchange: reader, writer, import rules, import and export services.
kelmora_add_gtest(csv_reader_test SOURCES csv/csv_reader_test.cpp)
kelmora_add_gtest(csv_import_rules_test SOURCES csv/csv_import_rules_test.cpp)
kelmora_add_gtest(csv_utf8_text_test SOURCES csv/utf8_text_test.cpp)
kelmora_add_gtest(csv_import_service_test SOURCES csv/import_service_test.cpp)
target_compile_definitions(csv_import_service_test PRIVATE
  KELMORA_CSV_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/csv/fixtures")
kelmora_add_gtest(csv_export_service_test SOURCES csv/export_service_test.cpp)
kelmora_add_qtest(csv_import_screen_test SOURCES csv/import_screen_test.cpp)
kelmora_add_qtest(csv_export_procedure_test SOURCES csv/export_procedure_test.cpp)
# kelmora-cli import/export end to end, with HOME and XDG folders in a temporary directory.
kelmora_add_gtest(csv_cli_test SOURCES csv/cli_csv_test.cpp)
target_compile_definitions(csv_cli_test PRIVATE KELMORA_CLI="$<TARGET_FILE:kelmora-cli>")
add_dependencies(csv_cli_test kelmora-cli)
