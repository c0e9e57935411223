# CSV exchange: reader, writer, import rules, import and export services.
kelmora_add_gtest(csv_reader_test SOURCES csv/csv_reader_test.cpp)
kelmora_add_gtest(csv_import_rules_test SOURCES csv/csv_import_rules_test.cpp)
kelmora_add_gtest(csv_utf8_text_test SOURCES csv/utf8_text_test.cpp)
