#include "platform/secret_clipboard.h"

#include <QMimeData>

// Qt's Windows clipboard maps a MIME type of this form to the clipboard format
// registered under that name (RegisterClipboardFormatW), so these entries land on the
// clipboard as the formats Windows' clipboard history and cloud clipboard look for.
namespace {

QString registeredFormat(const char *name)
{
    return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(QLatin1String(name));
}

QByteArray dwordZero()
{
    return QByteArray(4, '\0');
}

} // namespace

QMimeData *SecretClipboard::mimeData(const QString &text)
{
    auto *data = new QMimeData;
    data->setText(text);
    // Presence is what counts for this one; its contents are ignored.
    data->setData(registeredFormat("ExcludeClipboardContentFromMonitorProcessing"), dwordZero());
    data->setData(registeredFormat("CanIncludeInClipboardHistory"), dwordZero());
    data->setData(registeredFormat("CanUploadToCloudClipboard"), dwordZero());
    return data;
}

bool SecretClipboard::isMarkedSecret(const QMimeData *data)
{
    return data && data->hasFormat(registeredFormat("ExcludeClipboardContentFromMonitorProcessing"));
}
