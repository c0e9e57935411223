/*
 * Rates a password on six yes/no points: two length thresholds and four character classes. The
 * point count is then mapped to a level, a colour and one of four caller-supplied labels.
 * levelName gives each level a fixed lower-case name.
 */
#include "utils/password_utils.h"

#include <algorithm>

namespace {

// The twenty symbols that earn a point; "-", "_", "+", "=", "[", "]", ";" and the
// like earn nothing.
bool isRatedSymbol(char16_t c)
{
    switch (c) {
    case u'!':
    case u'@':
    case u'#':
    case u'$':
    case u'%':
    case u'^':
    case u'&':
    case u'*':
    case u'(':
    case u')':
    case u',':
    case u'.':
    case u'?':
    case u'"':
    case u':':
    case u'{':
    case u'}':
    case u'|':
    case u'<':
    case u'>':
        return true;
    default:
        return false;
    }
}

} // namespace

int PasswordUtils::countPoints(QStringView password)
{
    bool upper = false;
    bool lower = false;
    bool digit = false;
    bool symbol = false;
    // Every class is tested against ASCII ranges only, so accented or non-Latin letters raise no
    // flag.
    for (const QChar ch : password) {
        const char16_t c = ch.unicode();
        upper = upper || (c >= u'A' && c <= u'Z');
        lower = lower || (c >= u'a' && c <= u'z');
        digit = digit || (c >= u'0' && c <= u'9');
        symbol = symbol || isRatedSymbol(c);
    }
    int points = 0;
    // Length is counted in UTF-16 code units, so a character outside the Basic Multilingual Plane
    // counts twice.
    points += password.size() >= 8 ? 1 : 0;
    points += password.size() >= 12 ? 1 : 0;
    points += upper ? 1 : 0;
    points += lower ? 1 : 0;
    points += digit ? 1 : 0;
    points += symbol ? 1 : 0;
    return points;
}

PasswordAnalysis PasswordUtils::checkPasswordStrength(QStringView password, const QString &veryWeakLabel,
                                                      const QString &weakLabel, const QString &goodLabel,
                                                      const QString &strongLabel)
{
    // An empty password gets the default analysis: strength 0, empty label, grey. Any non-empty
    // password gets at least very weak and red, even with zero points.
    if (password.isEmpty())
        return {};
    const int points = countPoints(password);
    // With strength = points/6: 0–1 points are very weak, 2–3 (0.33, 0.5) weak, 4–5 (0.67, 0.83)
    // good, and only all six reach strong. For example, "Passw0rd!" scores 5 (length 9 plus all
    // four classes) and rates good.
    const double strength = std::min(1.0, points / 6.0);
    if (strength < 0.3)
        return {strength, veryWeakLabel, PasswordStrengthColor::Red, PasswordStrengthLevel::VeryWeak, points};
    if (strength < 0.6)
        return {strength, weakLabel, PasswordStrengthColor::Orange, PasswordStrengthLevel::Weak, points};
    if (strength < 0.9)
        return {strength, goodLabel, PasswordStrengthColor::Blue, PasswordStrengthLevel::Good, points};
    return {strength, strongLabel, PasswordStrengthColor::Green, PasswordStrengthLevel::Strong, points};
}

QString PasswordUtils::levelName(PasswordStrengthLevel level)
{
    switch (level) {
    case PasswordStrengthLevel::Empty:
        return QStringLiteral("empty");
    case PasswordStrengthLevel::VeryWeak:
        return QStringLiteral("very-weak");
    case PasswordStrengthLevel::Weak:
        return QStringLiteral("weak");
    case PasswordStrengthLevel::Good:
        return QStringLiteral("good");
    case PasswordStrengthLevel::Strong:
        return QStringLiteral("strong");
    }
    // Reached only for a value outside the enumerators, and returns an empty string.
    return {};
}
