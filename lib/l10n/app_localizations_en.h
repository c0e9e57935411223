/*
 * Declares AppLocalizationsEn, a final TableLocalizations whose sole member is a constructor.
 */
#pragma once

#include "l10n/table_localizations.h"

class AppLocalizationsEn final : public TableLocalizations
{
public:
    AppLocalizationsEn();
};
