# The vault database at 10,000 entries: load against its floor, adds, sync merge and
# change query, and the journal-mode comparison behind the durability settings.
kelmora_add_bench(database_bench SOURCES database/database_bench.cpp)
