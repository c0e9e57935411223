# CSV exchange: the reader and writer, the import rules, the import and export services.
target_sources(kelmora_core PRIVATE
  csv/csv_reader.cpp
  csv/csv_writer.cpp
  csv/csv_import_rules.cpp
  csv/utf8_text.cpp)
