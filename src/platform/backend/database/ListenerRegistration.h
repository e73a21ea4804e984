#pragma once

#include <functional>

// Keeps a snapshot listener attached. Removing it, or destroying it, stops every later delivery,
// also one already queued; it may outlive the database.
class ListenerRegistration
{
public:
    ListenerRegistration() = default;
    explicit ListenerRegistration(std::function<void()> remove) : m_remove(std::move(remove)) {}
    ListenerRegistration(ListenerRegistration &&other) noexcept;
    ListenerRegistration &operator=(ListenerRegistration &&other) noexcept;
    ListenerRegistration(const ListenerRegistration &) = delete;
    ListenerRegistration &operator=(const ListenerRegistration &) = delete;
    ~ListenerRegistration();

    void remove();
    // True until removed.
    bool isActive() const { return static_cast<bool>(m_remove); }

private:
    std::function<void()> m_remove;
};
