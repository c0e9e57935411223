# Vault database: operations, the synchronisation's merge, crash durability, the CLI.
kelmora_add_gtest(database_helper_test SOURCES database/database_helper_test.cpp)
kelmora_add_gtest(database_sync_changes_test SOURCES database/sync_changes_test.cpp)

# A writer that acknowledges each stored entry; the crash test kills it with SIGKILL.
add_executable(database_crash_writer database/crash_writer_main.cpp)
target_link_libraries(database_crash_writer PRIVATE kelmora_core)
kelmora_add_gtest(database_crash_durability_test SOURCES database/crash_durability_test.cpp)
target_compile_definitions(database_crash_durability_test PRIVATE
  KELMORA_CRASH_WRITER="$<TARGET_FILE:database_crash_writer>")
add_dependencies(database_crash_durability_test database_crash_writer)

# kelmora-cli init/add/list end to end, with HOME and XDG folders in a temporary directory.
kelmora_add_gtest(database_cli_vault_test SOURCES database/cli_vault_test.cpp)
target_compile_definitions(database_cli_vault_test PRIVATE KELMORA_CLI="$<TARGET_FILE:kelmora-cli>")
add_dependencies(database_cli_vault_test kelmora-cli)

kelmora_add_gtest(data_wipe_service_test SOURCES database/data_wipe_service_test.cpp)
# Each kelmora-cli call derives the key (Argon2id, 64 MiB): slow under the sanitizers.
set_tests_properties(database_cli_vault_test PROPERTIES TIMEOUT 900)
