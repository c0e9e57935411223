# Speed of the reference sync server over HTTPS on loopback (no Qt involved).
if(KELMORA_BUILD_SERVER)
  add_executable(sync_server_bench server/sync_server_bench.cpp)
  target_link_libraries(sync_server_bench PRIVATE kelmora_sync_server_lib kelmora_sync_test_client
                        benchmark::benchmark)
  target_include_directories(sync_server_bench PRIVATE ${PROJECT_SOURCE_DIR}/lib)
  set_target_properties(sync_server_bench PROPERTIES AUTOMOC OFF)
endif()
