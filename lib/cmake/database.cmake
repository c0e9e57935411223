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
