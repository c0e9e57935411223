# Tests of the reference sync server. They do not use Qt: the server is Qt-free, and the client
# here signs requests with OpenSSL exactly as the app does.
if(KELMORA_BUILD_SERVER)
  # Imported pkg-config targets are per directory; the server's own lives under server/.
  pkg_check_modules(HTTPLIB_FOR_TESTS REQUIRED IMPORTED_TARGET cpp-httplib)
  find_package(Threads REQUIRED)
  add_library(kelmora_sync_test_client STATIC server/sync_test_client.cpp)
  target_link_libraries(kelmora_sync_test_client PUBLIC
    PkgConfig::HTTPLIB_FOR_TESTS Threads::Threads OpenSSL::SSL OpenSSL::Crypto nlohmann_json::nlohmann_json)
  target_compile_definitions(kelmora_sync_test_client PRIVATE
    KELMORA_SYNC_SERVER_PATH="$<TARGET_FILE:kelmora-sync-server>"
    KELMORA_MAKE_TEST_CA="${PROJECT_SOURCE_DIR}/tests/support/make-test-ca")
  target_include_directories(kelmora_sync_test_client PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/server)
  set_target_properties(kelmora_sync_test_client PROPERTIES AUTOMOC OFF)
  add_dependencies(kelmora_sync_test_client kelmora-sync-server)

  foreach(_test server_unit_test server_api_test server_load_test)
    add_executable(${_test} server/${_test}.cpp)
    target_link_libraries(${_test} PRIVATE kelmora_sync_test_client kelmora_sync_server_lib GTest::gtest
                          GTest::gtest_main)
    set_target_properties(${_test} PROPERTIES AUTOMOC OFF)
    add_test(NAME ${_test} COMMAND ${_test})
    set_tests_properties(${_test} PROPERTIES LABELS "unit;server" TIMEOUT 300)
  endforeach()
  set_tests_properties(server_load_test PROPERTIES LABELS "load;server" RUN_SERIAL TRUE)
endif()
