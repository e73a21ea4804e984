/*
 * Passes each address to QDesktopServices and returns its answer unchanged.
 */
#include "DesktopUrlOpener.h"

#include <QDesktopServices>

bool DesktopUrlOpener::handOver(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
