/*
 * Passes plain text to and from Qt's application clipboard, which needs a QGuiApplication to
 * exist.
 */
#include "SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

SystemClipboard::SystemClipboard(Clock &clock) : ExpiringClipboard(clock)
{
}

void SystemClipboard::write(const QString &text, bool /*localOnly*/, qint64 /*expiresAfterMs*/)
{
    QGuiApplication::clipboard()->setText(text);
}

QString SystemClipboard::read() const
{
    return QGuiApplication::clipboard()->text();
}

void SystemClipboard::clear()
{
    // Empties the clipboard whoever filled it.
    QGuiApplication::clipboard()->clear();
}
