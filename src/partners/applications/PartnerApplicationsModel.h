#pragma once

#include "PartnerApplication.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>
#include <qcorotask.h>

#include <functional>
#include <optional>

// The state behind the administrator's partner applications: the records "getSafetyPartners" lists,
// the review decisions and the re-sent retrieval links, and a server key returned by an approval,
// held in memory until the screen has shown it once. The operations never throw: a failure ends in
// `error`. Nothing of it is stored on the device. Main thread; one model per screen.
class PartnerApplicationsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Grows with each list loaded, so that a binding on visible() follows the list; 0 before the
    // first load.
    Q_PROPERTY(int revision READ revision NOTIFY partnersChanged)
    // True while a call of this model runs.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The description of the last failed call; empty for none.
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    // The message of the last successful review or re-send; empty for none.
    Q_PROPERTY(QString info READ infoText NOTIFY infoChanged)
    // Partner id and server key of the last approval that returned one; empty once shown.
    Q_PROPERTY(QString oneTimeKey READ oneTimeKeyText NOTIFY oneTimeKeyChanged)

public:
    // The setting that names the video site's thumbnail host.
    static inline const QString thumbnailHostKey = QStringLiteral("partners.videoThumbnailHost");
    static inline const QString defaultThumbnailHost = QStringLiteral("img.youtube.com");

    explicit PartnerApplicationsModel(QObject *parent = nullptr);

    const QList<PartnerApplication> &partners() const { return m_partners; }
    int revision() const { return m_revision; }
    bool busy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &info() const { return m_info; }
    const std::optional<QString> &oneTimeKey() const { return m_oneTimeKey; }
    QString errorText() const { return m_error.value_or(QString()); }
    QString infoText() const { return m_info.value_or(QString()); }
    QString oneTimeKeyText() const { return m_oneTimeKey.value_or(QString()); }

    QCoro::Task<> load();
    // Sends one decision ("approve", "reject" or "revoke"), then reloads the list.
    QCoro::Task<> review(PartnerApplication application, QString action);
    // Asks for a new retrieval link, then reloads the list.
    QCoro::Task<> resendMail(PartnerApplication application);

    // The cards of the records under one filter (0 open, 1 approved, 2 declined), in list order,
    // each a map of PartnerApplication::card().
    Q_INVOKABLE QVariantList visible(int filter) const;
    Q_INVOKABLE QString confirmTitle(const QString &id, const QString &action) const;
    Q_INVOKABLE QString confirmMessage(const QString &id, const QString &action) const;

    // Opens an address of a card (test video, website, privacy policy) when it is http or https with
    // a host; anything else is not opened. True when it was handed to the system.
    Q_INVOKABLE bool openLink(const QString &address) const;

    Q_INVOKABLE void startLoad() { load(); }
    Q_INVOKABLE void startReview(const QString &id, const QString &action);
    Q_INVOKABLE void startResendMail(const QString &id);
    // Copies the key to this device's clipboard for 120 s, then forgets it.
    Q_INVOKABLE void copyOneTimeKey();
    // Forgets the key without copying it.
    Q_INVOKABLE void dismissOneTimeKey() { setOneTimeKey(std::nullopt); }

Q_SIGNALS:
    void partnersChanged();
    void busyChanged();
    void errorChanged();
    void infoChanged();
    void oneTimeKeyChanged();

private:
    using Self = QPointer<PartnerApplicationsModel>;
    // What a successful decision or re-send leaves on the model, from the server's answer.
    using Outcome = std::function<void(PartnerApplicationsModel &, const QVariantMap &)>;

    static QCoro::Task<> loadOn(Self self);
    static QCoro::Task<> reviewOn(Self self, PartnerApplication application, QString action);
    static QCoro::Task<> resendOn(Self self, PartnerApplication application);
    // Runs one call with `busy` on and the last messages cleared, applies `outcome` or the failure,
    // then reloads the list.
    static QCoro::Task<> callThenReload(Self self, QString function, QVariantMap request, Outcome outcome);
    PartnerApplication find(const QString &id) const;
    void setBusy(bool busy);
    void setError(std::optional<QString> error);
    void setInfo(std::optional<QString> info);
    void setOneTimeKey(std::optional<QString> key);

    QList<PartnerApplication> m_partners;
    int m_revision = 0;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<QString> m_info;
    std::optional<QString> m_oneTimeKey;
};
