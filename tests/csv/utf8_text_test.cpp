// Strict UTF-8 decoding of picked files.
#include "app_exception.h"
#include "csv/utf8_text.h"

#include <gtest/gtest.h>

namespace {
TEST(Utf8Text, FindsTheFirstBadByte)
{
    // Each case pairs the input bytes with the offset of the first byte that is refused, and -1
    // means the whole input is accepted, the empty input included. A cut-short sequence is
    // reported where it starts, so "ok" followed by two lead bytes gives 2.
    struct Case
    {
        QByteArray bytes;
        qsizetype offset;
    };
    const Case cases[] = {
        {QByteArray(""), -1},
        {QByteArray("plain ascii"), -1},
        {QByteArray("\xEF\xBB\xBFsite,\xC3\xA9,\xE2\x82\xAC,\xF0\x9F\x94\x91"), -1},
        {QByteArray("caf\xE9,x"), 3},        // Latin-1 e-acute
        {QByteArray("ab\x80"), 2},           // stray continuation byte
        {QByteArray("\xC0\xAF"), 0},         // overlong
        {QByteArray("\xE0\x80\xAF"), 0},     // overlong three-byte form
        {QByteArray("\xED\xA0\x80"), 0},     // UTF-16 surrogate
        {QByteArray("\xF4\x90\x80\x80"), 0}, // above U+10FFFF
        {QByteArray("\xF5\x80\x80\x80"), 0},
        {QByteArray("ok\xE2\x82"), 2}, // cut short at the end
        {QByteArray("\xE2\x28\xA1"), 0},
        {QByteArray("\xF0\x9F\x94\x28"), 0},
    };
    // The hex dump in the failure message identifies the case, because the raw bytes may not print
    // readably.
    for (const Case &c : cases)
        EXPECT_EQ(Utf8Text::firstInvalidOffset(c.bytes), c.offset) << c.bytes.toHex().toStdString();
}

TEST(Utf8Text, DecodeKeepsTextAndRefusesDamage)
{
    EXPECT_EQ(Utf8Text::decode("s\xC3\xA9same"), QStringLiteral("s\u00e9same"));
    // decode has to throw instead of substituting characters, so FAIL is reached only if the call
    // returned. The offset in the message counts bytes from the start: the three ASCII letters put
    // the bad byte at 3.
    try {
        (void)Utf8Text::decode("caf\xE9");
        FAIL() << "no exception";
    } catch (const AppException &e) {
        EXPECT_EQ(errorText(e),
                  QStringLiteral("Exception: The file is not valid UTF-8 (unexpected byte at offset 3)"));
    }
}
} // namespace
