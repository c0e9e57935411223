/*
 * Declares the French catalogue class; its only member is the constructor.
 */
#pragma once

#include "l10n/table_localizations.h"

class AppLocalizationsFr final : public TableLocalizations
{
public:
    AppLocalizationsFr();
};
