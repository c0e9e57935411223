/*
 * Marks clipboard text as secret with a KDE password-manager hint entry holding "secret". The
 * check needs those exact bytes, so null data or a missing entry gives false.
 */
#include "platform/secret_clipboard.h"

#include <QMimeData>

namespace {
const QString kHintFormat = QStringLiteral("x-kde-passwordManagerHint");
const QByteArray kSecret = QByteArrayLiteral("secret");
} // namespace

QMimeData *SecretClipboard::mimeData(const QString &text)
{
    auto *data = new QMimeData;
    data->setText(text);
    data->setData(kHintFormat, kSecret);
    return data;
}

bool SecretClipboard::isMarkedSecret(const QMimeData *data)
{
    return data && data->data(kHintFormat) == kSecret;
}
