#include "password_generator_service.h"

#include "secure_random.h"

#include <string_view>
#include <utility>

namespace {

char pick(std::string_view alphabet)
{
    return alphabet[SecureRandom::uniform(static_cast<std::uint32_t>(alphabet.size()))];
}

} // namespace

QString PasswordGeneratorService::generatePassword() const
{
    const std::string_view lower(kLowerCase);
    char last[6] = {pick(lower), pick(lower), pick(lower), pick(kUpperCase), pick(kDigits), pick(kSymbols)};
    // Fisher-Yates from the last position down to the second.
    for (std::uint32_t i = 5; i >= 1; --i)
        std::swap(last[i], last[SecureRandom::uniform(i + 1)]);

    QString password;
    password.reserve(20);
    for (int group = 0; group < 2; ++group) {
        for (int i = 0; i < 6; ++i)
            password.append(QLatin1Char(pick(lower)));
        password.append(QLatin1Char('-'));
    }
    for (const char c : last)
        password.append(QLatin1Char(c));
    return password;
}
