# Foundation: key derivation, field encryption, generator and rating.
kelmora_add_bench(foundation_bench SOURCES foundation/foundation_bench.cpp)
