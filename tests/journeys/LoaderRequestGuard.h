#pragma once

#include <QQmlAbstractUrlInterceptor>
#include <QUrl>

#include <functional>

class QQmlEngine;
class QmlMessageGuard;

// Passes every address an engine loads, and counts as a QML warning each QML file, script or module
// directory that the UI thread asks Qt's QML loader for itself, other than the shown file and the
// background requests of the app's ScreenTypes. Such a request makes the UI thread wait for the
// loader's thread (for a synchronous Loader, until that thread has loaded the file): a journey on a
// busy machine would stall there. Qt asks here only for a file it has not loaded, on the thread
// that asks for it; the loader thread's own requests (a file's imports) do not count.
class LoaderRequestGuard : public QQmlAbstractUrlInterceptor
{
public:
    // `engine` gives the engine being shown (it changes with each show), `shown` the file shown.
    LoaderRequestGuard(QmlMessageGuard &warnings, std::function<QQmlEngine *()> engine, QUrl shown);

    QUrl intercept(const QUrl &url, DataType type) override;

private:
    QmlMessageGuard &m_warnings;
    std::function<QQmlEngine *()> m_engine;
    QUrl m_shown;
};
