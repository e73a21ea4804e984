#pragma once

#include "device/NetworkPath.h"

// A network path the test switches; every switch is reported, as a path monitor reports updates.
class FakeNetworkPath final : public NetworkPath
{
    Q_OBJECT

public:
    using NetworkPath::NetworkPath;

    bool isSatisfied() const override { return m_satisfied; }
    void setSatisfied(bool satisfied)
    {
        m_satisfied = satisfied;
        Q_EMIT pathUpdated(satisfied);
    }

private:
    bool m_satisfied = true;
};
