# CSV exchange on 10,000 entries: import, export, the export's decryption floor, the reader.
kelmora_add_bench(csv_bench SOURCES csv/csv_bench.cpp)
