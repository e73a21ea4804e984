/*
 * Runs the removal callback at most once, whether through remove(), move assignment or
 * destruction.
 */
#include "ListenerRegistration.h"

#include <utility>

ListenerRegistration::ListenerRegistration(ListenerRegistration &&other) noexcept
    : m_remove(std::exchange(other.m_remove, nullptr))
{}

ListenerRegistration &ListenerRegistration::operator=(ListenerRegistration &&other) noexcept
{
    if (this != &other) {
        remove();
        m_remove = std::exchange(other.m_remove, nullptr);
    }
    return *this;
}

ListenerRegistration::~ListenerRegistration()
{
    remove();
}

void ListenerRegistration::remove()
{
    // Emptied before the call, so a remove() from within the callback does nothing.
    if (auto removeNow = std::exchange(m_remove, nullptr))
        removeNow();
}
