#include "platform/shell.h"

#include <QDesktopServices>

QUrl DesktopUrlOf(const QString& address) {
    QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty()) url = QUrl::fromUserInput(address);
    return url;
}

void DesktopShell::openAddress(const QString& address) {
    QDesktopServices::openUrl(DesktopUrlOf(address));
}
