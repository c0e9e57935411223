/*
 * Checks UTF-8 byte by byte before decoding. firstInvalidOffset walks each sequence from its lead
 * byte, checking its length and the range allowed for its second byte, and decode hands the bytes
 * to Qt only once that walk found nothing ill-formed.
 */
#include "csv/utf8_text.h"

#include "app_exception.h"

namespace {
bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}
} // namespace

qsizetype Utf8Text::firstInvalidOffset(QByteArrayView bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char lead = data[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80;  // allowed range of the second byte (excludes overlongs,
        unsigned char high = 0xBF; // surrogates and values above U+10FFFF)
        // Leads 0xC0 and 0xC1 fall to the final else, since they could only start an overlong
        // two-byte form.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return i;
        }
        // Only the second byte gets the narrowed range. For example, lead 0xE0 followed by 0x9F is
        // rejected, and the offset reported is the lead's, not the second byte's.
        if (i + 1 >= size || data[i + 1] < low || data[i + 1] > high)
            return i;
        for (int k = 2; k < length; ++k) {
            if (i + k >= size || !isContinuation(data[i + k]))
                return i;
        }
        i += length;
    }
    return -1;
}

QString Utf8Text::decode(QByteArrayView bytes)
{
    const qsizetype bad = firstInvalidOffset(bytes);
    if (bad >= 0)
        throw AppException(
            QStringLiteral("The file is not valid UTF-8 (unexpected byte at offset %1)").arg(bad));
    return QString::fromUtf8(bytes);
}
