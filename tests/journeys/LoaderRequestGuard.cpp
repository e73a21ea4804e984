/*
 * Logs a stray load and adds it to the QML warnings, yet lets it proceed: every path returns the
 * address unchanged.
 */
#include "LoaderRequestGuard.h"

#include "QmlMessageGuard.h"
#include "components/ScreenTypes.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QThread>

LoaderRequestGuard::LoaderRequestGuard(QmlMessageGuard &warnings, std::function<QQmlEngine *()> engine, QUrl shown)
    : m_warnings(warnings), m_engine(std::move(engine)), m_shown(std::move(shown))
{
}

QUrl LoaderRequestGuard::intercept(const QUrl &url, DataType type)
{
    // Other threads leave here, so m_engine and ScreenTypes below are used on the UI thread only.
    if (type == UrlString || url == m_shown || QThread::currentThread() != QCoreApplication::instance()->thread())
        return url;
    QQmlEngine *engine = m_engine();
    // A null engine excuses nothing: the load is then reported.
    if (engine && ScreenTypes::of(*engine).isRequesting())
        return url;
    const QString offence =
        QStringLiteral("%1: the UI thread asked Qt's QML loader for this file itself, instead of through ScreenTypes")
            .arg(url.toString());
    qWarning("%s", qPrintable(offence));
    m_warnings.add(offence);
    return url;
}
