#include "SafetyStatusPoller.h"

#include "SafetyRules.h"

#include "Platform.h"

SafetyStatusPoller::SafetyStatusPoller(QObject *parent) : QObject(parent)
{
}

void SafetyStatusPoller::setVm(SafetyViewModel *vm)
{
    if (m_vm == vm)
        return;
    m_vm = vm;
    Q_EMIT vmChanged();
    restart();
}

void SafetyStatusPoller::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    restart();
}

void SafetyStatusPoller::restart()
{
    m_timer.stop();
    if (!m_active || !m_vm)
        return;
    m_vm->startRefresh();
    m_timer = Platform::current().clock().repeat(intervalMs, [this] { round(); });
}

void SafetyStatusPoller::round()
{
    if (m_vm && !SafetyRules::incident(m_vm->safety()).isEmpty())
        m_vm->startRefresh();
}

#include "moc_SafetyStatusPoller.cpp"
