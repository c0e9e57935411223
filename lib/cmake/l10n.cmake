# Message catalogue: interface, loader, template formatting and one table per language.
target_sources(kelmora_core PRIVATE
  l10n/app_localizations.cpp
  l10n/message_format.cpp
  l10n/table_localizations.cpp
  l10n/app_localizations_de.cpp
  l10n/app_localizations_en.cpp
  l10n/app_localizations_es.cpp
  l10n/app_localizations_fr.cpp
  l10n/app_localizations_ja.cpp
  l10n/app_localizations_pt.cpp)
