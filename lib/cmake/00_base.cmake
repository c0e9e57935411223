# Shared base of the core: buffers and errors, and the app's entry point.
target_sources(kelmora_core PRIVATE secure_buffer.cpp)
target_sources(kelmora PRIVATE main.cpp)
