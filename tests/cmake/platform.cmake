# Platform pieces that can be checked against the real system here.
kelmora_add_gtest(heap_tuning_test SOURCES platform/heap_tuning_test.cpp)
