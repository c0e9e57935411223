// Generated passwords: their fixed shape, and the uniformity of every draw.
#include "password_generator_service.h"
#include "secure_random.h"
#include "utils/password_utils.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <vector>

namespace {

const QString kSymbols = QString::fromLatin1(PasswordGeneratorService::kSymbols);

} // namespace

TEST(PasswordGenerator, EveryPasswordHasTheFixedShape)
{
    const QRegularExpression shape(QStringLiteral("^[a-z]{6}-[a-z]{6}-(.{6})$"));
    PasswordGeneratorService generator;
    std::set<QString> seen;
    for (int n = 0; n < 2000; ++n) {
        const QString password = generator.generatePassword();
        const auto match = shape.match(password);
        ASSERT_TRUE(match.hasMatch()) << password.toStdString();
        int lower = 0, upper = 0, digit = 0, symbol = 0;
        for (const QChar c : match.captured(1)) {
            lower += c >= u'a' && c <= u'z';
            upper += c >= u'A' && c <= u'Z';
            digit += c >= u'0' && c <= u'9';
            symbol += kSymbols.contains(c);
        }
        ASSERT_EQ(std::tuple(lower, upper, digit, symbol), std::tuple(3, 1, 1, 1)) << password.toStdString();
        seen.insert(password);
    }
    EXPECT_EQ(seen.size(), 2000u);
}

// Chi-square tests at a significance of about 1e-6, so that a correct generator fails
// about once in a million runs while a biased draw or shuffle fails every time.
TEST(PasswordGenerator, DrawsAndShuffleAreUniform)
{
    PasswordGeneratorService generator;
    constexpr int kSamples = 13000;
    std::array<int, 26> firstLetter{};
    std::array<int, 6> upperPosition{};
    std::array<int, 26> symbol{};
    for (int n = 0; n < kSamples; ++n) {
        const QString password = generator.generatePassword();
        ++firstLetter[static_cast<std::size_t>(password[0].unicode() - u'a')];
        for (int i = 0; i < 6; ++i) {
            const QChar c = password[14 + i];
            if (c.isUpper())
                ++upperPosition[static_cast<std::size_t>(i)];
            if (const auto at = kSymbols.indexOf(c); at >= 0)
                ++symbol[static_cast<std::size_t>(at)];
        }
    }
    auto chiSquare = [](const auto &counts) {
        double total = 0;
        for (int c : counts)
            total += c;
        const double expected = total / static_cast<double>(counts.size());
        double sum = 0;
        for (int c : counts)
            sum += (c - expected) * (c - expected) / expected;
        return sum;
    };
    EXPECT_LT(chiSquare(firstLetter), 70.0);   // 25 degrees of freedom
    EXPECT_LT(chiSquare(symbol), 70.0);        // 25 degrees of freedom
    EXPECT_LT(chiSquare(upperPosition), 36.0); // 5 degrees of freedom
}

// A bare "word % bound" favours low values whenever bound does not divide 2^32; the
// words at the top, where the last incomplete cycle lies, must be drawn again.
TEST(SecureRandom, RejectsTheBiasedTopRange)
{
    for (const std::uint32_t bound : {3u, 10u, 26u, 2147483649u, 16u, 1u}) {
        SCOPED_TRACE(bound);
        const std::uint64_t excess = (std::uint64_t{1} << 32) % bound;
        const auto lastFair = static_cast<std::uint32_t>((std::uint64_t{1} << 32) - excess - 1);
        std::vector<std::uint32_t> words{0xFFFFFFFFu, lastFair};
        std::size_t used = 0;
        const std::uint32_t value = SecureRandom::uniformFrom(bound, [&] { return words.at(used++); });
        if (bound == 1) {
            EXPECT_EQ(value, 0u);
        } else if (excess == 0) {
            // Nothing is biased: the first word is used as it is.
            EXPECT_EQ(used, 1u);
            EXPECT_EQ(value, 0xFFFFFFFFu % bound);
        } else {
            EXPECT_EQ(used, 2u);
            EXPECT_EQ(value, lastFair % bound);
            EXPECT_EQ(value, bound - 1);
        }
    }
}

// The rating and the generator agree as the edge cases say: strong with a rated symbol,
// good (5 points) with one the rating ignores.
TEST(PasswordGenerator, GeneratedPasswordsRateStrongOrGood)
{
    PasswordGeneratorService generator;
    const QString unrated = QStringLiteral("_+-=[];");
    for (int n = 0; n < 300; ++n) {
        const QString password = generator.generatePassword();
        const bool ratedSymbol =
            !std::any_of(password.begin() + 14, password.end(), [&](QChar c) { return unrated.contains(c); });
        EXPECT_EQ(PasswordUtils::countPoints(password), ratedSymbol ? 6 : 5) << password.toStdString();
    }
}
