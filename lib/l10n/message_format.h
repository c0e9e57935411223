#pragma once

// Internal to the catalogue: builds texts from message templates (notation in message_table.h).

#include <QString>
#include <QStringList>

#include <initializer_list>

struct MessageArgument
{
    MessageArgument(const char *argumentName, const QString &argumentText)
        : name(argumentName)
        , text(argumentText)
    {}
    MessageArgument(const char *argumentName, int argumentNumber)
        : name(argumentName)
        , number(argumentNumber)
        , isNumber(true)
    {}

    const char *name;
    QString text;
    int number = 0;
    bool isNumber = false;
};

// Builds the text of `messageTemplate` for a catalogue of `localeName`. Arguments are inserted as
// given (never re-read for braces); integers as plain decimal digits. A plural choice picks an
// exact "=n" case first, then the CLDR plural category of n in `localeName`, where "zero" falls back
// to "=0", "one" to "=1", and everything else to "other".
QString formatMessage(const char *messageTemplate, const QString &localeName,
                      std::initializer_list<MessageArgument> arguments);

// What a template refers to, for checking a language against the catalogue's keys.
struct MessageTemplateShape
{
    QString error;               // empty when the template is well-formed
    QStringList arguments;       // every argument named, sorted, without repeats
    QStringList pluralArguments; // the arguments that drive a plural choice, sorted, without repeats
};

MessageTemplateShape messageTemplateShape(const char *messageTemplate);

// The CLDR plural category ("zero", "one", "two", "few", "many" or "other") of n in a language.
QString pluralCategory(const QString &localeName, int n);
