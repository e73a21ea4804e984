#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// Turns the signals that ask a process to end (SIGTERM from a session or `kill`, SIGINT from ctrl+C
// at the terminal, SIGHUP when the terminal closes) into `arrived()` on the event loop, so that the
// app can end as when its window closes: files of its own that others look for (the mail-links pipe,
// the data folder's lock) go with it, and the store is closed properly. Each handler acts once: the
// same signal again ends the process at once, should the orderly end hang. While one exists it owns
// those three signals; the process's earlier handlers come back when it goes. One at a time.
class TerminationSignals final : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // Whether one of the signals came, also while no event loop ran to tell it: a request that came
    // while the app was still starting is told (`arrived()`) here, so that the app need not start
    // an event loop only to end it.
    bool hasArrived();

Q_SIGNALS:
    // One of the signals came; `number` says which.
    void arrived(int number);

private:
    void readArrived();

    int m_pipe[2] = {-1, -1};
    bool m_arrived = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
