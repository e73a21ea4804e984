#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

// The state of the report detail screen: the server's view of the reported thing
// ("getReportedContent") and the values the screen derives from it. One per screen.
class ReportedContentModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // The report row's type, used until the answer names its own.
    Q_PROPERTY(QString reportType READ reportType WRITE setReportType NOTIFY reportTypeChanged)
    // The whole answer; empty before it arrived (and when it was no dictionary).
    Q_PROPERTY(QVariantMap data READ data NOTIFY dataChanged)
    Q_PROPERTY(bool hasData READ hasData NOTIFY dataChanged)
    // Description of a failed load; empty when none.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // An action was chosen; the action buttons are disabled from then on.
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)

    // Derived from the answer and the report row.
    // The answer's "type" when it is text, else the report row's type.
    Q_PROPERTY(QString type READ type NOTIFY derivedChanged)
    // The reported thing; empty when the answer has none.
    Q_PROPERTY(QVariantMap target READ target NOTIFY derivedChanged)
    // The thing that holds it (a comment's post or short video, a message's conversation).
    Q_PROPERTY(QVariantMap parent READ parent NOTIFY derivedChanged)
    // Whose picture, video and caption the media block shows: the target itself for a short
    // video, post or story, otherwise the parent. Empty together with hasMedia false when none.
    Q_PROPERTY(QVariantMap media READ media NOTIFY derivedChanged)
    Q_PROPERTY(bool hasMedia READ hasMedia NOTIFY derivedChanged)
    // The answer says the reported thing no longer exists.
    Q_PROPERTY(bool missing READ missing NOTIFY derivedChanged)
    // The answer's "targetId" when it is text; empty otherwise.
    Q_PROPERTY(QString targetId READ targetId NOTIFY derivedChanged)

public:
    explicit ReportedContentModel(QObject *parent = nullptr);

    QString reportType() const { return m_reportType; }
    void setReportType(const QString &type);
    QVariantMap data() const { return m_data.value_or(QVariantMap()); }
    bool hasData() const { return m_data.has_value(); }
    QString error() const { return m_error; }
    bool busy() const { return m_busy; }
    void setBusy(bool busy);

    QString type() const;
    QVariantMap target() const;
    QVariantMap parent() const;
    QVariantMap media() const;
    bool hasMedia() const;
    bool missing() const;
    QString targetId() const;

    // Asks the server once for the reported thing of the report `reportId`.
    QCoro::Task<> load(QString reportId);
    Q_INVOKABLE void startLoad(const QString &reportId);

    // The action buttons for the derived type (see reportDetailActions), as maps for the screen.
    Q_INVOKABLE QVariantList actions(bool canBan) const;
    // The author label's name and user id of `dictionary`: "authorUsername" else "senderUsername",
    // "authorUid" else "senderUid"; returned as {"username", "uid"} (texts, empty when none).
    Q_INVOKABLE static QVariantMap authorOf(const QVariantMap &dictionary);
    // The address of a playable video or loadable picture under `key`; empty when the value is
    // no text, empty, or no valid web address.
    Q_INVOKABLE static QString mediaAddress(const QVariantMap &dictionary, const QString &key);

Q_SIGNALS:
    void reportTypeChanged();
    void dataChanged();
    void errorChanged();
    void busyChanged();
    void derivedChanged();

private:
    QString m_reportType;
    std::optional<QVariantMap> m_data;
    QString m_error;
    bool m_busy = false;
};
