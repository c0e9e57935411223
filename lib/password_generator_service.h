#pragma once

#include <QString>

// New random passwords for entries: "xxxxxx-xxxxxx-" and a last group of six that holds
// three lower-case letters, one upper-case letter, one digit and one symbol in random
// order. Every draw is uniform from the secure random source. Stateless.
class PasswordGeneratorService
{
public:
    static constexpr char kLowerCase[] = "abcdefghijklmnopqrstuvwxyz";
    static constexpr char kUpperCase[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static constexpr char kDigits[] = "0123456789";
    static constexpr char kSymbols[] = "!@#$%^&*()_+-=[]{}|;:,.<>?";

    // Always 20 characters.
    [[nodiscard]] QString generatePassword() const;
};
