#pragma once

#include "UpdateNotice.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>
#include <qcorotask.h>

#include <optional>

// Whether a newer version is announced and whether it blocks the app: an optional update is
// offered once per version and build in an alert, a mandatory one locks the app behind the
// update-required screen. The root view owns one and decides when to check. Main thread only.
class UpdateNoticeViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The announced update as UpdateNotice::toVariantMap(); empty when none is known.
    Q_PROPERTY(QVariantMap notice READ noticeData NOTIFY noticeChanged)
    Q_PROPERTY(bool hasNotice READ hasNotice NOTIFY noticeChanged)
    // The optional-update alert is up; the alert writes false when it closes.
    Q_PROPERTY(bool isShowing READ isShowing WRITE setShowing NOTIFY isShowingChanged)
    // The announced update is mandatory.
    Q_PROPERTY(bool mustUpdate READ mustUpdate NOTIFY mustUpdateChanged)

public:
    // The device setting that remembers the last dismissed optional update (UpdateNotice::token()).
    static inline const QString dismissedKey = QStringLiteral("dismissedUpdateVersion");
    // The device setting with the download address used when the document gives none; an empty
    // text there means no fallback.
    static inline const QString fallbackUrlKey = QStringLiteral("quillmere.updateDownloadUrl");
    static inline const QString defaultFallbackUrl = QStringLiteral("https://quillmere.app/download");

    explicit UpdateNoticeViewModel(QObject *parent = nullptr);

    const std::optional<UpdateNotice> &notice() const { return m_notice; }
    QVariantMap noticeData() const { return m_notice ? m_notice->toVariantMap() : QVariantMap(); }
    bool hasNotice() const { return m_notice.has_value(); }
    bool isShowing() const { return m_isShowing; }
    void setShowing(bool showing);
    bool mustUpdate() const { return m_mustUpdate; }

    // Reads the announcement once and updates the published state; a failed or empty read changes
    // nothing. Never throws. Overlapping checks each publish; the last to finish wins.
    QCoro::Task<> check();
    Q_INVOKABLE void startCheck();
    // Remembers a dismissed optional update and closes the alert.
    Q_INVOKABLE void dismiss();
    // Opens the notice's download address through the system; false when there is none.
    Q_INVOKABLE bool openDownload() const;

    static QUrl fallbackUrl();

Q_SIGNALS:
    void noticeChanged();
    void isShowingChanged();
    void mustUpdateChanged();

private:
    static QCoro::Task<> checkOn(QPointer<UpdateNoticeViewModel> self);
    void publish(std::optional<UpdateNotice> notice);
    void setNotice(std::optional<UpdateNotice> notice);
    void setMustUpdate(bool mustUpdate);

    std::optional<UpdateNotice> m_notice;
    bool m_isShowing = false;
    bool m_mustUpdate = false;
};
