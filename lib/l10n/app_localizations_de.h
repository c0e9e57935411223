/*
 * Declares the German catalogue class, built only through its no-argument constructor.
 */
#pragma once

#include "l10n/table_localizations.h"

class AppLocalizationsDe final : public TableLocalizations
{
public:
    AppLocalizationsDe();
};
