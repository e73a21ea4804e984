#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

// The wrong-entry report of one repair entry card: sends "submitContentReport" with target type
// "repair" and reports the outcome. Idle → sending → reported (final), or back to idle with the
// error text, from where the rider can send again. Main thread only; one per card.
class RepairFeedbackModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // The reported entry's id; empty means the entry cannot be reported.
    Q_PROPERTY(QString entryId READ entryId WRITE setEntryId NOTIFY entryChanged)
    // The reported entry's error code (may be empty).
    Q_PROPERTY(QString errorCode READ errorCode WRITE setErrorCode NOTIFY entryChanged)
    // A report is on its way.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The server accepted a report of this control.
    Q_PROPERTY(bool reported READ reported NOTIFY reportedChanged)
    // The result or error text under the button; empty for none.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    // Whether the report button takes a tap.
    Q_PROPERTY(bool canReport READ canReport NOTIFY canReportChanged)

public:
    static inline const QString reasonPrefix = QStringLiteral("Bitte Zuordnung, Fehlercode und Beschreibung prüfen: ");

    explicit RepairFeedbackModel(QObject *parent = nullptr);

    QString entryId() const { return m_entryId; }
    void setEntryId(const QString &id);
    QString errorCode() const { return m_errorCode; }
    void setErrorCode(const QString &code);
    bool busy() const { return m_busy; }
    bool reported() const { return m_reported; }
    QString message() const { return m_message; }
    bool canReport() const { return !m_busy && !m_reported && !m_entryId.isEmpty(); }

    // The request of a report of this entry.
    static QVariantMap reportRequest(const QString &entryId, const QString &errorCode);

    // Sends the report; nothing while one is on its way, after success or without an entry id.
    Q_INVOKABLE void report();

Q_SIGNALS:
    void entryChanged();
    void busyChanged();
    void reportedChanged();
    void messageChanged();
    void canReportChanged();

private:
    QCoro::Task<> send(QVariantMap request);
    void setBusy(bool busy);
    void setMessage(const QString &message);

    QString m_entryId;
    QString m_errorCode;
    bool m_busy = false;
    bool m_reported = false;
    QString m_message;
};
