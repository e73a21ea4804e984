#pragma once

#include "NetworkPath.h"

// The path status from Qt's network information backend (NetworkManager and its kin). Where no
// backend can be loaded the path counts as satisfied: the embedded backend needs no network.
class QtNetworkPath final : public NetworkPath
{
    Q_OBJECT

public:
    explicit QtNetworkPath(QObject *parent = nullptr);

    bool isSatisfied() const override;

private:
    bool m_satisfied = true;
};
