# Biometric unlock: the fprintd backend against a mocked fprintd on a private bus, and
# the settings switch and the unlock screen over it (with a private keyring for the
# protected store).
if(NOT WIN32)
  set(_fprintd_mock ${PROJECT_SOURCE_DIR}/tests/support/with-fprintd-mock)
  set(_keyring ${PROJECT_SOURCE_DIR}/tests/support/with-keyring)

  kelmora_add_gtest(biometric_fprintd_test
    SOURCES biometric/local_auth_fprintd_test.cpp
    LIBS Qt6::DBus
    WRAPPER ${_fprintd_mock})
  kelmora_add_gtest(biometric_fprintd_no_service_test
    SOURCES biometric/local_auth_fprintd_no_service_test.cpp
    WRAPPER ${_fprintd_mock} --no-service)
endif()

if(NOT WIN32)
  kelmora_add_qtest(biometric_switch_test
    SOURCES biometric/biometric_switch_test.cpp
    LIBS Qt6::DBus
    WRAPPER ${_fprintd_mock} ${_keyring})
endif()

if(NOT WIN32)
  kelmora_add_qtest(biometric_unlock_test
    SOURCES biometric/biometric_unlock_test.cpp
    LIBS Qt6::DBus
    WRAPPER ${_fprintd_mock} ${_keyring})
endif()
