#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Holds back work that the app's first frame need not wait for (system backends that take tens of
// milliseconds to load) until the window has shown that frame. Work queued while the gate is shut
// runs on the event loop's next turn once it opens; work queued after that runs on the next turn.
// The gate opens by itself `latestMs` after the first work was queued, so that a program whose
// window never draws still gets the work done. Work whose context object is gone by then is dropped.
class FirstFrameGate final : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultLatestMs = 2'000;

    explicit FirstFrameGate(int latestMs = defaultLatestMs, QObject *parent = nullptr);

    // The app's gate, made with the application object on first use; main() opens it when the
    // window has shown its first frame.
    static FirstFrameGate &app();

    void whenOpen(QObject *context, std::function<void()> work);
    void open();
    bool isOpen() const { return m_open; }

Q_SIGNALS:
    void opened();

private:
    QTimer m_latest;
    bool m_open = false;
};
