# Vault database, its SQLite wrapper, the local wipe, and the vault commands of kelmora-cli.
target_sources(kelmora_core PRIVATE
  database_helper.cpp
  data_wipe_service.cpp
  time_stamp.cpp
  uuid.cpp
  sqlite/sqlite_connection.cpp
  sqlite/sqlite_statement.cpp
  sqlite/sqlite_transaction.cpp)
target_sources(kelmora-cli PRIVATE cli/cli_vault.cpp)

# Heap settings for the vault's load-and-free pattern (called from every main()).
if(WIN32)
  target_sources(kelmora_core PRIVATE platform/windows/heap_tuning_windows.cpp)
else()
  target_sources(kelmora_core PRIVATE platform/linux/heap_tuning_linux.cpp)
endif()
