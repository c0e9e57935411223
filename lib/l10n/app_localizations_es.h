/*
 * Declares AppLocalizationsEs: a sealed TableLocalizations subclass with just a default
 * constructor.
 */
#pragma once

#include "l10n/table_localizations.h"

class AppLocalizationsEs final : public TableLocalizations
{
public:
    AppLocalizationsEs();
};
