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
