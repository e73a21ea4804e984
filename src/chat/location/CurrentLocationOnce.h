#pragma once

#include "core/Clock.h"
#include "sensors/LocationFix.h"

#include <QMetaObject>
#include <QPointer>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <coroutine>
#include <optional>

// One current position on request, never waited for longer than 20 s. Asks an undecided rider for
// access first. Every failure (services off, access refused, an error of the device, no answer in
// time, a second request while one waits) ends in none. Main thread only.
class CurrentLocationOnce : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // A fetch waits for its answer.
    Q_PROPERTY(bool fetching READ fetching NOTIFY fetchingChanged)

public:
    static constexpr qint64 timeoutMs = 20'000;

    explicit CurrentLocationOnce(QObject *parent = nullptr);
    ~CurrentLocationOnce() override;

    QCoro::Task<std::optional<LocationFix>> fetch();
    // For QML: emits located() with the position, or failed() when there is none.
    Q_INVOKABLE void request();

    bool fetching() const { return m_waiting; }

Q_SIGNALS:
    void fetchingChanged();
    void located(double latitude, double longitude);
    void failed();

private:
    // Suspends the fetch until finish() resumes it.
    struct FinishAwaiter
    {
        CurrentLocationOnce *self;
        bool await_ready() const noexcept { return !self->m_waiting; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { self->m_continuation = handle; }
        void await_resume() const noexcept {}
    };

    void finish(std::optional<LocationFix> fix);
    void askForLocation();
    static QCoro::Task<> runRequest(QPointer<CurrentLocationOnce> self);
    static QCoro::Task<> runFetchForQml(QPointer<CurrentLocationOnce> self);

    bool m_waiting = false;
    std::coroutine_handle<> m_continuation;
    std::optional<LocationFix> m_result;
    TimerHandle m_timeout;
    QMetaObject::Connection m_authorization;
};
