#pragma once

#include <QByteArrayView>
#include <QString>

// Strict UTF-8 decoding for files the user picks. Qt's own decoder replaces bad bytes
// with U+FFFD, which would silently store damaged passwords; the import refuses such a
// file instead and says where the first bad byte is.
class Utf8Text
{
public:
    // Offset at which the first ill-formed sequence starts (overlong forms, surrogates,
    // values above U+10FFFF and sequences cut short count as ill-formed), or -1 when all
    // of it is well-formed.
    [[nodiscard]] static qsizetype firstInvalidOffset(QByteArrayView bytes);

    // The decoded text; throws AppException naming the offset of the first bad byte.
    [[nodiscard]] static QString decode(QByteArrayView bytes);
};
