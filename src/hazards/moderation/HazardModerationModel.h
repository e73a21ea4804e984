#pragma once

#include <QHash>
#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

// The moderators' list of hazard reports: every report as the backend sends it, pictures loaded on
// request and kept while the screen lives, and hiding, showing and deleting a report. Which riders
// reach the screen is the menu's decision; the backend checks the role again. Lives on the main
// thread.
class HazardModerationModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // One row per report, in the backend's order: {id, title, detail, hidden, hasImage, image (the
    // loaded picture's address, empty for none)}; empty until loaded.
    Q_PROPERTY(QVariantList reports READ reports NOTIFY reportsChanged)
    // A list load or a moderation action runs.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The last failure text; empty for none.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    explicit HazardModerationModel(QObject *parent = nullptr);

    QVariantList reports() const;
    bool busy() const { return m_busy; }
    QString message() const { return m_message; }

    QCoro::Task<> load();
    // "show", "hide" or "delete"; reloads the list when it went through.
    QCoro::Task<> act(QString reportId, QString action);
    QCoro::Task<> loadImage(QString reportId);

    Q_INVOKABLE void startLoad();
    Q_INVOKABLE void startAct(const QString &reportId, const QString &action);
    Q_INVOKABLE void startLoadImage(const QString &reportId);

    // The card's detail line: creation time, position ("%.4f, %.4f" or "no location") and, for a
    // hidden report, "hidden", joined by " · ".
    static QString detailLine(const QVariantMap &report);

Q_SIGNALS:
    void reportsChanged();
    void busyChanged();
    void messageChanged();

private:
    void setBusy(bool busy);
    void setMessage(const QString &message);

    QList<QVariantMap> m_reports;
    QHash<QString, QUrl> m_images;
    bool m_busy = false;
    QString m_message;
};
