# The reference sync server. It must never link Qt: plain C++ over cpp-httplib, OpenSSL, SQLite
# and nlohmann::json.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(Threads REQUIRED)

add_library(kelmora_sync_server_lib STATIC
  src/api_error.h
  src/config.cpp
  src/crypto.cpp
  src/http_server.cpp
  src/replay_cache.cpp
  src/sqlite_db.cpp
  src/sqlite_sync_store.cpp
  src/sync_service.cpp
  src/timestamp.cpp
  src/wire_format.cpp
)
target_include_directories(kelmora_sync_server_lib PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
# The app's heap settings (Qt-free): sync bodies of several MiB are parsed and freed per request.
target_sources(kelmora_sync_server_lib PRIVATE ${PROJECT_SOURCE_DIR}/lib/platform/linux/heap_tuning_linux.cpp)
target_include_directories(kelmora_sync_server_lib PRIVATE ${PROJECT_SOURCE_DIR}/lib)
target_link_libraries(kelmora_sync_server_lib PUBLIC
  PkgConfig::HTTPLIB OpenSSL::SSL OpenSSL::Crypto SQLite::SQLite3 nlohmann_json::nlohmann_json Threads::Threads)
set_target_properties(kelmora_sync_server_lib PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)

add_executable(kelmora-sync-server src/main.cpp)
target_link_libraries(kelmora-sync-server PRIVATE kelmora_sync_server_lib)
target_include_directories(kelmora-sync-server PRIVATE ${PROJECT_SOURCE_DIR}/lib)
set_target_properties(kelmora-sync-server PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
