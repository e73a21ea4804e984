#include "QmlMessageGuard.h"

#include <QLatin1StringView>
#include <QMutexLocker>

#include <array>
#include <atomic>

namespace {

std::atomic<QmlMessageGuard *> installedGuard{nullptr};

// Warnings a journey may meet, each for a reason that is not a fault of the screens.
struct ExcusedWarning
{
    QLatin1StringView contains;
    const char *reason;
};

// None so far: every journey runs without a QML warning. An entry names the text it excuses and why.
const std::array<ExcusedWarning, 0> excusedWarnings{};

bool isQmlCategory(const char *category)
{
    const QLatin1StringView name(category ? category : "");
    return name == QLatin1StringView("qml") || name == QLatin1StringView("js") || name.startsWith(QLatin1StringView("qt.qml"));
}

} // namespace

QmlMessageGuard::QmlMessageGuard()
{
    installedGuard = this;
    m_previous = qInstallMessageHandler(&QmlMessageGuard::handle);
}

QmlMessageGuard::~QmlMessageGuard()
{
    qInstallMessageHandler(m_previous);
    installedGuard = nullptr;
}

QStringList QmlMessageGuard::take()
{
    QMutexLocker lock(&m_mutex);
    return std::exchange(m_offences, {});
}

bool QmlMessageGuard::offends(QtMsgType type, const char *category, const char *file, const QString &message)
{
    // The engine reports a background build whose objects or context went before it ended as
    // information, though what was being built is lost.
    if (type == QtDebugMsg || (type == QtInfoMsg && !message.contains(QLatin1StringView("during incubation"))))
        return false;
    const QLatin1StringView source(file ? file : "");
    const bool fromQml = isQmlCategory(category) || source.endsWith(QLatin1StringView(".qml"))
                      || message.contains(QLatin1StringView(".qml:")) || message.contains(QLatin1StringView("QQmlComponent"))
                      || message.contains(QLatin1StringView("inding loop"));
    if (!fromQml)
        return false;
    for (const ExcusedWarning &excused : excusedWarnings) {
        if (message.contains(excused.contains))
            return false;
    }
    return true;
}

void QmlMessageGuard::add(const QString &offence)
{
    QMutexLocker lock(&m_mutex);
    m_offences.append(offence);
}

void QmlMessageGuard::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QmlMessageGuard *guard = installedGuard;
    if (guard) {
        if (offends(type, context.category, context.file, message)) {
            QMutexLocker lock(&guard->m_mutex);
            guard->m_offences.append(message);
        }
        if (guard->m_previous)
            guard->m_previous(type, context, message);
    }
}
