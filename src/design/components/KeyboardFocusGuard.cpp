#include "KeyboardFocusGuard.h"

#include <QQuickWindow>

KeyboardFocusGuard::KeyboardFocusGuard(QQuickItem *parent) : QQuickItem(parent) {}

void KeyboardFocusGuard::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange)
        watchWindow(value.window);
    QQuickItem::itemChange(change, value);
}

void KeyboardFocusGuard::watchWindow(QQuickWindow *window)
{
    if (window == m_window)
        return;
    disconnect(m_windowWatch);
    m_window = window;
    if (window)
        m_windowWatch = connect(window, &QQuickWindow::activeFocusItemChanged, this, &KeyboardFocusGuard::focusMoved);
    focusMoved();
}

void KeyboardFocusGuard::focusMoved()
{
    disconnect(m_visibilityWatch);
    m_focused = m_window ? m_window->activeFocusItem() : nullptr;
    if (!m_focused)
        return;
    // An item's visibleChanged also reports a change of its ancestors' visibility: a sheet that
    // hides hides the field with it.
    m_visibilityWatch = connect(m_focused, &QQuickItem::visibleChanged, this, &KeyboardFocusGuard::releaseHiddenFocus);
    releaseHiddenFocus();
}

void KeyboardFocusGuard::releaseHiddenFocus()
{
    if (m_releasing || !m_window)
        return;
    m_releasing = true;
    QQuickItem *const content = m_window->contentItem();
    // Each step hands the keyboard to the focus scope around the item, so the steps end.
    for (QQuickItem *focused = m_window->activeFocusItem(); focused && focused != content && !focused->isVisible();
         focused = m_window->activeFocusItem()) {
        focused->setFocus(false);
        if (m_window->activeFocusItem() == focused)
            break;
    }
    m_releasing = false;
    // The releases above moved the keyboard without this guard watching: watch where it is now.
    if (m_window->activeFocusItem() != m_focused)
        focusMoved();
}

#include "moc_KeyboardFocusGuard.cpp"
