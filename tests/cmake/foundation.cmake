# Foundation: crypto, the two stores, generator and rating, device identity.
kelmora_add_gtest(crypto_service_test SOURCES foundation/crypto_service_test.cpp)
kelmora_add_gtest(preference_store_test SOURCES foundation/preference_store_test.cpp)
kelmora_add_gtest(protected_store_test SOURCES foundation/protected_store_test.cpp
  WRAPPER ${PROJECT_SOURCE_DIR}/tests/support/with-keyring)
kelmora_add_gtest(protected_store_unavailable_test SOURCES foundation/protected_store_unavailable_test.cpp)
kelmora_add_gtest(password_generator_test SOURCES foundation/password_generator_test.cpp)
kelmora_add_gtest(password_utils_test SOURCES foundation/password_utils_test.cpp)
kelmora_add_gtest(device_info_service_test SOURCES foundation/device_info_service_test.cpp)
kelmora_add_gtest(cli_foundation_test SOURCES foundation/cli_foundation_test.cpp
  ENVIRONMENT KELMORA_CLI=$<TARGET_FILE:kelmora-cli>)
add_dependencies(cli_foundation_test kelmora-cli)
