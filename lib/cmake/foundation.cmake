# Foundation: crypto, the two stores, generator and rating, device identity.
target_sources(kelmora_core PRIVATE
  secure_random.cpp
  crypto_service.cpp
  field_cipher.cpp
  preference_store.cpp
  protected_store.cpp)
target_sources(kelmora_core PRIVATE
  password_generator_service.cpp
  utils/password_utils.cpp)
target_sources(kelmora_core PRIVATE device_info_service.cpp)
if(WIN32)
  target_sources(kelmora_core PRIVATE platform/windows/device_info_windows.cpp)
else()
  target_sources(kelmora_core PRIVATE platform/linux/device_info_linux.cpp)
endif()
target_sources(kelmora-cli PRIVATE cli/cli_foundation.cpp)
