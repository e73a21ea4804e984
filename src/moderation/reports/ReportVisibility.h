#pragma once

#include "backend/database/ListenerRegistration.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <optional>

class QJSEngine;
class QQmlEngine;
struct DocumentSnapshot;

// The memory of the content that the signed-in rider has reported and whose report is still open,
// so that every screen can collapse it (the QML wrapper ReportedContent). Content is named by its
// content key (see ReportContentKey.h). The set follows the rider's own report documents through one
// snapshot listener and a one-shot read at every refresh(); mark() adds a key the moment a report was
// sent, before the backend lists it.
//
// The account is always the authentication client's current one. Keys belong to one account
// (`ownerUid`): after an account change contains() answers false at once, and the next refresh() or
// mark() starts from an empty set. Main thread only; one instance per platform, reached as
// ReportVisibility::shared() in C++ and as the singleton ReportVisibility in QML (registered by
// ReportVisibilitySingleton below, so QML gets the shared object, never a second one).
class ReportVisibility : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    // Raised whenever what contains() answers may have changed (a new key set, an account change);
    // bindings read it so that they re-evaluate contains(). Its value means nothing else.
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    ReportVisibility();
    ~ReportVisibility() override;

    static ReportVisibility &shared();

    // Binds to the signed-in account, makes sure the listener runs and reads the rider's reports
    // once. Never throws: a failed read leaves the keys as they were. Callers await it before they
    // show their first items.
    QCoro::Task<> refresh();
    // Adds `key` for the signed-in account at once; does nothing while nobody is signed in.
    Q_INVOKABLE void mark(const QString &key);
    // Whether the signed-in account has an open report on `key`.
    Q_INVOKABLE bool contains(const QString &key) const;

    int revision() const { return m_revision; }
    // The account the keys belong to; empty when unbound.
    QString ownerUid() const { return m_ownerUid.value_or(QString()); }
    // Whether the report listener is attached.
    bool isListening() const { return m_listener.isActive(); }

Q_SIGNALS:
    void changed();

private:
    static std::optional<QString> signedInUid();
    void unbind();
    void rebind(const QString &uid);
    void setKeys(QSet<QString> keys);
    void apply(const QList<DocumentSnapshot> &documents, const QString &uid);
    void notifyChanged();

    QSet<QString> m_keys;
    std::optional<QString> m_ownerUid;
    ListenerRegistration m_listener;
    int m_revision = 0;
};

// Makes QML's singleton ReportVisibility the platform's shared object.
struct ReportVisibilitySingleton
{
    Q_GADGET
    QML_FOREIGN(ReportVisibility)
    QML_NAMED_ELEMENT(ReportVisibility)
    QML_SINGLETON

public:
    // The shared instance, owned by the platform (not by the QML engine).
    static ReportVisibility *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
};
