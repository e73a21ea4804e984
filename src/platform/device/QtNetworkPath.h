#pragma once

#include "NetworkPath.h"
#include "core/FirstFrameGate.h"

// The path status from Qt's network information backend (NetworkManager and its kin). Where no
// backend can be loaded the path counts as satisfied: the embedded backend needs no network.
// The backend is loaded once `gate` opens (the app's after its first frame), not while the app
// starts (loading it asks the system over D-Bus); until its first report the path counts as
// satisfied, as every path does.
class QtNetworkPath final : public NetworkPath
{
    Q_OBJECT

public:
    explicit QtNetworkPath(FirstFrameGate &gate = FirstFrameGate::app(), QObject *parent = nullptr);

    bool isSatisfied() const override;

private:
    void loadBackend();

    bool m_satisfied = true;
};
