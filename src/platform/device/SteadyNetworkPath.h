#pragma once

#include "NetworkPath.h"

// A path that is always satisfied and never reports a change.
class SteadyNetworkPath final : public NetworkPath
{
    Q_OBJECT

public:
    using NetworkPath::NetworkPath;

    bool isSatisfied() const override { return true; }
};
