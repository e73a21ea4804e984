#pragma once

#include <memory>

// Lets a coroutine that resumes later ask whether a non-QObject owner still exists (a QObject owner
// uses QPointer instead). The owner holds the guard; the coroutine holds a watcher.
class LifetimeGuard
{
public:
    class Watcher
    {
    public:
        bool isAlive() const { return !m_flag.expired(); }
        explicit operator bool() const { return isAlive(); }

    private:
        friend class LifetimeGuard;
        explicit Watcher(std::weak_ptr<const bool> flag) : m_flag(std::move(flag)) {}
        std::weak_ptr<const bool> m_flag;
    };

    LifetimeGuard() : m_flag(std::make_shared<const bool>(true)) {}
    LifetimeGuard(const LifetimeGuard &) : LifetimeGuard() {}
    LifetimeGuard &operator=(const LifetimeGuard &) { return *this; }

    Watcher watch() const { return Watcher(m_flag); }

private:
    std::shared_ptr<const bool> m_flag;
};
