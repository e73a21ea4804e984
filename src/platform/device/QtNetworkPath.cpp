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

QtNetworkPath::QtNetworkPath(QObject *parent) : NetworkPath(parent)
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    QNetworkInformation *information = QNetworkInformation::instance();
    m_satisfied = reachable(information->reachability());
    connect(information, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                m_satisfied = reachable(reachability);
                Q_EMIT pathUpdated(m_satisfied);
            });
}

bool QtNetworkPath::isSatisfied() const
{
    return m_satisfied;
}
