#include "password_generator_service.h"

#include "secure_random.h"

#include <openssl/crypto.h>

#include <array>
#include <string_view>
#include <utility>

namespace {

// Random words fetched from the secure source in one call: a password needs about
// twenty draws, and each call into the source costs more than the draw itself.
class RandomWords
{
public:
    std::uint32_t next()
    {
        if (_used == _words.size()) {
            SecureRandom::fill(_words.data(), sizeof(std::uint32_t) * _words.size());
            _used = 0;
        }
        return _words[_used++];
    }
    ~RandomWords() { OPENSSL_cleanse(_words.data(), sizeof(std::uint32_t) * _words.size()); }

    std::uint32_t uniform(std::uint32_t bound)
    {
        return SecureRandom::uniformFrom(bound, [this] { return next(); });
    }
    char pick(std::string_view alphabet)
    {
        return alphabet[uniform(static_cast<std::uint32_t>(alphabet.size()))];
    }

private:
    std::array<std::uint32_t, 32> _words{};
    std::size_t _used = _words.size();
};

} // namespace

QString PasswordGeneratorService::generatePassword() const
{
    const std::string_view lower(kLowerCase);
    RandomWords random;
    auto pick = [&random](std::string_view alphabet) { return random.pick(alphabet); };
    char last[6] = {pick(lower), pick(lower), pick(lower), pick(kUpperCase), pick(kDigits), pick(kSymbols)};
    // Fisher-Yates from the last position down to the second.
    for (std::uint32_t i = 5; i >= 1; --i)
        std::swap(last[i], last[random.uniform(i + 1)]);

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
