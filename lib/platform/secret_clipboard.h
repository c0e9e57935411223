#pragma once

// Clipboard contents marked as secret, so that clipboard managers, clipboard history
// and cloud clipboards leave them out. One implementation per platform:
//   linux/   the "x-kde-passwordManagerHint" = "secret" entry (read by Klipper and the
//            clipboard managers that follow it);
//   windows/ the registered formats ExcludeClipboardContentFromMonitorProcessing,
//            CanIncludeInClipboardHistory = 0 and CanUploadToCloudClipboard = 0.

#include <QString>

class QMimeData;

namespace SecretClipboard {

// A new QMimeData holding text as plain text plus the platform's secret marks; the
// caller hands it to QClipboard::setMimeData, which takes ownership.
QMimeData *mimeData(const QString &text);

// Whether data carries the platform's secret mark (tests).
bool isMarkedSecret(const QMimeData *data);

} // namespace SecretClipboard
