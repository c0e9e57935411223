# Cost of reading texts from the message catalogue.
kelmora_add_bench(l10n_bench SOURCES l10n/app_localizations_bench.cpp)
