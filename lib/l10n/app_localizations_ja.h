/*
 * Declares AppLocalizationsJa, a final TableLocalizations with one default constructor.
 */
#pragma once

#include "l10n/table_localizations.h"

class AppLocalizationsJa final : public TableLocalizations
{
public:
    AppLocalizationsJa();
};
