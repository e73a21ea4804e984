#include "QtNetworkPath.h"

#include <QNetworkInformation>

namespace {

bool reachable(QNetworkInformation::Reachability reachability)
{
    // Unknown means the backend cannot tell; treating it as no path would stop delivery for good.
    return reachability == QNetworkInformation::Reachability::Online
           || reachability == QNetworkInformation::Reachability::Site
           || reachability == QNetworkInformation::Reachability::Unknown;
}

} // namespace

QtNetworkPath::QtNetworkPath(FirstFrameGate &gate, QObject *parent) : NetworkPath(parent)
{
    gate.whenOpen(this, [this] { loadBackend(); });
}

void QtNetworkPath::loadBackend()
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    QNetworkInformation *information = QNetworkInformation::instance();
    const bool before = m_satisfied;
    m_satisfied = reachable(information->reachability());
    connect(information, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                m_satisfied = reachable(reachability);
                Q_EMIT pathUpdated(m_satisfied);
            });
    // Reported only when it differs from what the path was taken to be until now.
    if (m_satisfied != before)
        Q_EMIT pathUpdated(m_satisfied);
}

bool QtNetworkPath::isSatisfied() const
{
    return m_satisfied;
}

#include "moc_QtNetworkPath.cpp"
