# CSV exchange: the reader and writer, the import rules, the import and export services.
target_sources(kelmora_core PRIVATE
  csv/csv_reader.cpp
  csv/csv_writer.cpp
  csv/csv_import_rules.cpp
  csv/utf8_text.cpp)
target_sources(kelmora_core PRIVATE
  import_service.cpp
  export_service.cpp)
target_sources(kelmora-cli PRIVATE cli/cli_csv.cpp)
target_sources(kelmora_ui PRIVATE
  csv/qt_file_dialogs.cpp
  import_screen.cpp)
target_sources(kelmora_ui PRIVATE
  master_password_dialog.cpp
  csv_settings_rows.cpp)
