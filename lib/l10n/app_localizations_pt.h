/*
 * Declares AppLocalizationsPt: a sealed TableLocalizations offering only a default constructor.
 */
#pragma once

#include "l10n/table_localizations.h"

class AppLocalizationsPt final : public TableLocalizations
{
public:
    AppLocalizationsPt();
};
