// The strength rating.
#include "utils/password_utils.h"

#include <gtest/gtest.h>

namespace {

// Each non-empty level gets its own short label, so the result shows which label the rating
// picked. The empty password expects an empty label.
PasswordAnalysis rate(const QString &password)
{
    return PasswordUtils::checkPasswordStrength(password, QStringLiteral("VW"), QStringLiteral("W"),
                                                QStringLiteral("G"), QStringLiteral("S"));
}

} // namespace

TEST(PasswordUtils, RatesByTheSixPoints)
{
    using L = PasswordStrengthLevel;
    using C = PasswordStrengthColor;
    struct Case
    {
        QString password;
        int points;
        L level;
        C color;
        const char *label;
    };
    // Strength is points / 6. An empty text is Empty; any other text with 0 or 1 point is
    // VeryWeak, 2–3 Weak, 4–5 Good, 6 Strong. Length is counted in UTF-16 code units, so four
    // emoji reach the eight that earn a point. "ÑÁÉ ü", at five units, earns nothing.
    const Case cases[] = {
        {QString(), 0, L::Empty, C::Grey, ""},
        {QStringLiteral("abc"), 1, L::VeryWeak, C::Red, "VW"},
        {QStringLiteral("ÑÁÉ ü"), 0, L::VeryWeak, C::Red, "VW"}, // accented letters earn nothing
        {QStringLiteral("abcdefgh"), 2, L::Weak, C::Orange, "W"},
        {QStringLiteral("abcdefghijkl"), 3, L::Weak, C::Orange, "W"}, // length alone never reaches good
        {QStringLiteral("Abcdefgh1"), 4, L::Good, C::Blue, "G"},
        {QStringLiteral("Abcdefghijk1"), 5, L::Good, C::Blue, "G"},
        {QStringLiteral("Abcdefghij1!"), 6, L::Strong, C::Green, "S"},
        {QStringLiteral("-_+=[];/~ `'"), 2, L::Weak, C::Orange, "W"}, // none of these symbols counts
        {QStringLiteral("🔑🔑🔑🔑"), 1, L::VeryWeak, C::Red, "VW"},       // 8 UTF-16 code units
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        const PasswordAnalysis analysis = rate(c.password);
        EXPECT_EQ(analysis.points, c.points);
        EXPECT_DOUBLE_EQ(analysis.strength, c.points / 6.0);
        EXPECT_EQ(analysis.level, c.level);
        EXPECT_EQ(analysis.color, c.color);
        EXPECT_EQ(analysis.label, QString::fromUtf8(c.label));
    }
}

TEST(PasswordUtils, ExactlyTheTwentyRatedSymbolsEarnAPoint)
{
    const QString rated = QStringLiteral("!@#$%^&*(),.?\":{}|<>");
    ASSERT_EQ(rated.size(), 20);
    // Each rated symbol alone earns exactly one point. Each symbol outside the set earns none,
    // including backslash, tab and the non-ASCII signs.
    for (const QChar c : rated)
        EXPECT_EQ(PasswordUtils::countPoints(QString(c)), 1) << QString(c).toStdString();
    for (const QChar c : QStringLiteral("-_+=[];/~ `'\\\t€¡¿"))
        EXPECT_EQ(PasswordUtils::countPoints(QString(c)), 0) << QString(c).toStdString();
}

TEST(PasswordUtils, LevelNames)
{
    EXPECT_EQ(PasswordUtils::levelName(PasswordStrengthLevel::Empty), QStringLiteral("empty"));
    EXPECT_EQ(PasswordUtils::levelName(PasswordStrengthLevel::VeryWeak), QStringLiteral("very-weak"));
    EXPECT_EQ(PasswordUtils::levelName(PasswordStrengthLevel::Strong), QStringLiteral("strong"));
}
