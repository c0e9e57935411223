# Foundation: crypto, the two stores, generator and rating, device identity.
target_sources(kelmora_core PRIVATE
  secure_random.cpp
  crypto_service.cpp
  field_cipher.cpp
  preference_store.cpp
  protected_store.cpp)
