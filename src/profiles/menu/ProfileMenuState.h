#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The settings menu's groups for the signed-in rider, rebuilt whenever the session's record
// changes (so a new role or moderator flag shows at once). Main thread.
class ProfileMenuState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The groups in order, each a map of "kind" ("rows", "appearance", "palette", "signOut"),
    // "title" and "rows"; a row is a map of "id", "symbol", "title", "subtitle", "view" (url),
    // "properties" and "ownBar". Empty while nobody is signed in.
    Q_PROPERTY(QVariantList groups READ groups NOTIFY groupsChanged)

public:
    explicit ProfileMenuState(QObject *parent = nullptr);

    QVariantList groups() const { return m_groups; }

Q_SIGNALS:
    void groupsChanged();

private:
    void rebuild();

    QVariantList m_groups;
};
