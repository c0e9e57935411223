# Message catalogue: every language complete and consistent, templates, loader and language choice.
kelmora_add_gtest(l10n_catalogue_check SOURCES l10n/catalogue_check_test.cpp)
kelmora_add_gtest(l10n_app_localizations_test SOURCES l10n/app_localizations_test.cpp)
