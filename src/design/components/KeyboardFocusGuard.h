#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Keeps the keyboard with what the rider sees, for the whole window it is placed in. Qt Quick (6.4)
// leaves the keyboard focus with an item that is hidden, and with the field of a sheet that closed
// by hiding: keys typed afterwards, with no field in sight, would still land in it (a password
// typed for another screen would become a draft's caption). Whenever the item with the keyboard is
// hidden, or the keyboard goes to a hidden item, its focus is given up, up through the focus scopes
// around it, until a visible item or the window's content holds it. Its focus is cleared, so the
// field does not take the keyboard back when its sheet opens again: focus goes where the rider taps.
//
//     Item { id: root; KeyboardFocusGuard {} ... }      (once, in the window's root view)
class KeyboardFocusGuard : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit KeyboardFocusGuard(QQuickItem *parent = nullptr);

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void watchWindow(QQuickWindow *window);
    void focusMoved();
    // Gives up the focus of hidden items until a visible one (or the window's content) holds it.
    void releaseHiddenFocus();

    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowWatch;
    QPointer<QQuickItem> m_focused;
    QMetaObject::Connection m_visibilityWatch;
    bool m_releasing = false;
};
