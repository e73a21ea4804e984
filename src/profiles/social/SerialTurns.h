#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <coroutine>
#include <deque>

// Runs the work of one key one at a time, in the order it asked, across every owner in the process:
// a follow and an unfollow of the same pair of riders never overlap, whichever screen started them.
// Work of different keys runs freely. Main thread only.
//
//     SerialTurns::Wait wait = turns.wait(key);
//     co_await wait;
//     SerialTurns::Held held(turns, key);
class SerialTurns : public QObject
{
public:
    using QObject::QObject;

    class Wait
    {
    public:
        Wait(SerialTurns &turns, QString key) : m_turns(turns), m_key(std::move(key)) {}
        bool await_ready();
        void await_suspend(std::coroutine_handle<> waiting);
        void await_resume() const {}

    private:
        SerialTurns &m_turns;
        QString m_key;
    };

    // Gives the turn to the next waiter of the key when it goes out of scope.
    class Held
    {
    public:
        Held(SerialTurns &turns, QString key) : m_turns(&turns), m_key(std::move(key)) {}
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;
        ~Held();

    private:
        QPointer<SerialTurns> m_turns;
        QString m_key;
    };

    Wait wait(QString key) { return Wait(*this, std::move(key)); }
    // Whether work of the key runs now.
    bool busy(const QString &key) const { return m_keys.contains(key); }

private:
    struct Queue
    {
        std::deque<std::coroutine_handle<>> waiting;
    };

    void release(const QString &key);

    QHash<QString, Queue> m_keys;
};
