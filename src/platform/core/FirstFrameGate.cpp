#include "FirstFrameGate.h"

#include <QCoreApplication>
#include <QPointer>

FirstFrameGate::FirstFrameGate(int latestMs, QObject *parent) : QObject(parent)
{
    m_latest.setSingleShot(true);
    m_latest.setInterval(latestMs);
    connect(&m_latest, &QTimer::timeout, this, &FirstFrameGate::open);
}

FirstFrameGate &FirstFrameGate::app()
{
    // A child of the application object: its timer ends with the event loop, not after it.
    Q_ASSERT(QCoreApplication::instance());
    static QPointer<FirstFrameGate> gate;
    if (!gate)
        gate = new FirstFrameGate(defaultLatestMs, QCoreApplication::instance());
    return *gate;
}

void FirstFrameGate::whenOpen(QObject *context, std::function<void()> work)
{
    if (m_open) {
        QTimer::singleShot(0, context, std::move(work));
        return;
    }
    // Queued: the frame that opens the gate is finished before the work starts.
    connect(this, &FirstFrameGate::opened, context, std::move(work),
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    if (!m_latest.isActive())
        m_latest.start();
}

void FirstFrameGate::open()
{
    if (m_open)
        return;
    m_open = true;
    m_latest.stop();
    Q_EMIT opened();
}

#include "moc_FirstFrameGate.cpp"
