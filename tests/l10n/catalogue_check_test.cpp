// Every language must carry every key, with the arguments the key's operation passes: a missing
// placeholder silently drops a value from the screen, an unknown one shows raw braces.
#include "l10n/message_format.h"
#include "l10n/message_table.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct Language
{
    const char *code;
    const MessageTable *table;
};

const Language kLanguages[] = {
    {"de", &kMessagesDe}, {"en", &kMessagesEn}, {"es", &kMessagesEs},
    {"fr", &kMessagesFr}, {"ja", &kMessagesJa}, {"pt", &kMessagesPt},
};

// Integer parameters of the catalogue; only these may drive a plural choice.
const QSet<QString> kIntegerParameters{"row", "minutes", "shown", "total", "imported"};

QStringList declaredParameters(const MessageKeyInfo &key)
{
    QStringList names = QString::fromLatin1(key.parameters).split(u',', Qt::SkipEmptyParts);
    names.sort();
    return names;
}

class CatalogueCheck : public ::testing::TestWithParam<Language>
{
};

TEST_P(CatalogueCheck, everyKeyHasAWellFormedTemplateWithTheKeysArguments)
{
    const Language &language = GetParam();
    for (const MessageKeyInfo &key : kMessageKeys) {
        SCOPED_TRACE(std::string(language.code) + " " + key.name);
        const char *text = language.table->*key.field;
        ASSERT_NE(text, nullptr) << "missing";
        ASSERT_STRNE(text, "") << "empty";

        const MessageTemplateShape shape = messageTemplateShape(text);
        EXPECT_TRUE(shape.error.isEmpty()) << shape.error.toStdString();
        // Same arguments as the operation passes (and therefore as English).
        EXPECT_EQ(shape.arguments, declaredParameters(key));

        const MessageTemplateShape english = messageTemplateShape(kMessagesEn.*key.field);
        for (const QString &plural : shape.pluralArguments) {
            EXPECT_TRUE(kIntegerParameters.contains(plural)) << plural.toStdString();
            // A language may do without a plural choice where its grammar has none (Japanese
            // counts), but never choose on a different argument than English.
            EXPECT_TRUE(english.pluralArguments.contains(plural)) << plural.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, CatalogueCheck, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language> &info) {
                             return std::string(info.param.code);
                         });

TEST(CatalogueKeys, thereAre152UniqueKeys)
{
    QSet<QString> names;
    for (const MessageKeyInfo &key : kMessageKeys)
        names.insert(QString::fromLatin1(key.name));
    EXPECT_EQ(kMessageKeys.size(), 152u);
    EXPECT_EQ(names.size(), 152);
}

// The checker itself must catch the faults it exists for.
TEST(MessageTemplateShape, reportsMalformedTemplates)
{
    const char *const malformed[] = {
        "Row {row",                             // unterminated placeholder
        "{n, plural, =1{one}}",                 // no "other" case
        "{n, plural, =1{one} other{many}",      // unterminated choice
        "{n, select, a{x} other{y}}",           // only plural choices exist
        "{n, plural, few{x} lots{y} other{z}}", // unknown category
        "{n, plural, =1{a} =1{b} other{c}}",    // repeated case
        "{}",                                   // nameless placeholder
    };
    for (const char *text : malformed)
        EXPECT_FALSE(messageTemplateShape(text).error.isEmpty()) << text;
}

TEST(MessageTemplateShape, collectsArgumentsInsidePluralCases)
{
    const MessageTemplateShape shape =
        messageTemplateShape("{imported} of {total, plural, =1{1 password} other{{total} passwords}} '{x}'");
    EXPECT_TRUE(shape.error.isEmpty());
    EXPECT_EQ(shape.arguments, (QStringList{"imported", "total", "x"}));
    EXPECT_EQ(shape.pluralArguments, QStringList{"total"});
}

} // namespace
