#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

// The privacy settings of one rider: who may see the follower and following lists, who may send
// chat requests (both stored in the rider's record, saved together) and the optional e-mail
// updates (kept by the server, saved the moment they change). The choices start from the signed-in
// rider's record; the backend decides who may actually read or write. Main thread only.
class PrivacySettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The rider whose settings are edited; set once, before use.
    Q_PROPERTY(QString uid READ uid WRITE setUid NOTIFY uidChanged)
    // "EVERYONE", "FOLLOWERS" or "PRIVATE" (a stored value outside these stays as it is).
    Q_PROPERTY(QString followListVisibility READ followListVisibility WRITE setFollowListVisibility NOTIFY choicesChanged)
    // "EVERYONE", "FOLLOWERS" or "NOBODY" (likewise).
    Q_PROPERTY(QString chatRequestsPrivacy READ chatRequestsPrivacy WRITE setChatRequestsPrivacy NOTIFY choicesChanged)
    // A save of the two choices is running.
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY isSavingChanged)
    // The last failure; empty when none.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    // The server has told the e-mail choice (until then the screen leaves it out).
    Q_PROPERTY(bool emailUpdatesKnown READ emailUpdatesKnown NOTIFY emailUpdatesChanged)
    // The e-mail choice; false while unknown.
    Q_PROPERTY(bool emailUpdates READ emailUpdates NOTIFY emailUpdatesChanged)

public:
    explicit PrivacySettingsModel(QObject *parent = nullptr);

    QString uid() const { return m_uid; }
    void setUid(const QString &uid);
    QString followListVisibility() const { return m_followListVisibility; }
    void setFollowListVisibility(const QString &value);
    QString chatRequestsPrivacy() const { return m_chatRequestsPrivacy; }
    void setChatRequestsPrivacy(const QString &value);
    bool isSaving() const { return m_isSaving; }
    QString errorMessage() const { return m_errorMessage; }
    bool emailUpdatesKnown() const { return m_emailUpdatesKnown; }
    bool emailUpdates() const { return m_emailUpdates; }

    // Asks the server for the e-mail choice; a failure leaves it unknown, without a message.
    QCoro::Task<> loadEmailUpdates();
    // Shows `enabled` at once and sends it; a refusal turns it back and says so.
    QCoro::Task<> setEmailUpdates(bool enabled);
    // Sends both choices as they stand; `saved()` on success, the failure text otherwise.
    QCoro::Task<> save();

    Q_INVOKABLE void startLoadEmailUpdates();
    Q_INVOKABLE void startSetEmailUpdates(bool enabled);
    Q_INVOKABLE void startSave();

Q_SIGNALS:
    void uidChanged();
    void choicesChanged();
    void isSavingChanged();
    void errorMessageChanged();
    void emailUpdatesChanged();
    // The choices were saved: the screen closes.
    void saved();

private:
    void setSaving(bool saving);
    void setErrorMessage(const QString &message);
    void setEmailUpdatesState(bool known, bool enabled);

    QString m_uid;
    QString m_followListVisibility = QStringLiteral("EVERYONE");
    QString m_chatRequestsPrivacy = QStringLiteral("EVERYONE");
    bool m_isSaving = false;
    QString m_errorMessage;
    bool m_emailUpdatesKnown = false;
    bool m_emailUpdates = false;
};
