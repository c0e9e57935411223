#pragma once

#include <QString>
#include <QStringView>

// The four strength levels and the empty password.
enum class PasswordStrengthLevel
{
    Empty,
    VeryWeak,
    Weak,
    Good,
    Strong
};

// The colour of the strength bar and label, as a value: screens map it to a palette
// colour, so the core needs no GUI types.
enum class PasswordStrengthColor
{
    Grey,
    Red,
    Orange,
    Blue,
    Green
};

// The result of a rating. Immutable once made.
struct PasswordAnalysis
{
    double strength = 0.0; // 0 to 1, the filled part of the bar
    QString label;         // one of the caller's four labels, or empty
    PasswordStrengthColor color = PasswordStrengthColor::Grey;
    PasswordStrengthLevel level = PasswordStrengthLevel::Empty;
    int points = 0; // 0 to 6
};

class PasswordUtils
{
public:
    // Pure and synchronous: runs on every keystroke in a password field.
    [[nodiscard]] static PasswordAnalysis
    checkPasswordStrength(QStringView password, const QString &veryWeakLabel, const QString &weakLabel,
                          const QString &goodLabel, const QString &strongLabel);

    // Points of the rating, 0 to 6 (length counted in UTF-16 code units).
    [[nodiscard]] static int countPoints(QStringView password);

    // "empty", "very-weak", "weak", "good", "strong".
    [[nodiscard]] static QString levelName(PasswordStrengthLevel level);
};
