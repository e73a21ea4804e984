#pragma once

#include "AdminContentReport.h"
#include "AdminRepository.h"
#include "AdminUserListModel.h"

#include "session/User.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

// The state of the moderation console: the queue of open content reports with their resolution,
// and the administrator's user tools (search, verified tick, moderator role, ban). The server
// decides who may do what; this object checks no roles. No operation fails towards its caller:
// every outcome lands in the published fields. Toasts are German on every device except the two
// moderator texts. Main thread only; one per console screen.
class AdminViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // The riders of the latest finished search (see AdminUserListModel); empty before the first.
    Q_PROPERTY(AdminUserListModel *users READ userList CONSTANT)
    // The latest search has not answered yet.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // The message on show; empty for none. The screen's toast clears it.
    Q_PROPERTY(QString toast READ toast WRITE setToast NOTIFY toastChanged)
    // The open reports of the last successful load (see AdminContentReport::toVariantMap).
    Q_PROPERTY(QVariantList reports READ reportsData NOTIFY reportsChanged)

public:
    static constexpr int searchLimit = 30;

    explicit AdminViewModel(QObject *parent = nullptr);

    const QList<User> &users() const { return m_userList.users(); }
    AdminUserListModel *userList() { return &m_userList; }
    bool isLoading() const { return m_isLoading; }
    QString toast() const { return m_toast; }
    void setToast(const QString &toast);
    const QList<AdminContentReport> &reports() const { return m_reports; }
    QVariantList reportsData() const;

    QCoro::Task<> loadReports();
    QCoro::Task<> resolve(AdminContentReport report, QString action);
    // Only the answer of the latest search is applied; an older one that arrives later is dropped.
    QCoro::Task<> search(QString text);
    QCoro::Task<> toggleVerified(User user);
    QCoro::Task<> toggleModerator(User user);
    QCoro::Task<> toggleBanned(User user);

    // The same operations for screens; each starts its task and returns at once. Reports and users
    // are identified by their "id" and "uid" in the published lists.
    Q_INVOKABLE void startLoadReports();
    Q_INVOKABLE void startResolve(const QVariantMap &report, const QString &action);
    Q_INVOKABLE void startSearch(const QString &text);
    Q_INVOKABLE void startToggleVerified(const QString &uid);
    Q_INVOKABLE void startToggleModerator(const QString &uid);
    Q_INVOKABLE void startToggleBanned(const QString &uid);

    // What a report card calls the reported item (see reportTypeLabel).
    Q_INVOKABLE QString typeLabel(const QString &type) const { return reportTypeLabel(type); }
    // The buttons of a report card (see reportCardActions), as maps for the screen.
    Q_INVOKABLE QVariantList cardActions(const QString &type, bool isAdmin) const;

Q_SIGNALS:
    // The listed riders changed: a search's answer, or one rider's flag after a toggle.
    void usersChanged();
    void isLoadingChanged();
    void toastChanged();
    void reportsChanged();
    // A resolution of the report `reportId` has ended, whatever its outcome (the detail screen
    // closes then).
    void resolutionFinished(const QString &reportId);

private:
    void setLoading(bool loading);
    void setReports(QList<AdminContentReport> reports);
    // Changes the first listed rider with `uid`; nothing when none is listed.
    void patchUser(const QString &uid, void (*change)(User &, bool), bool value);
    std::optional<User> listedUser(const QString &uid) const;

    AdminRepository m_repo;
    AdminUserListModel m_userList;
    bool m_isLoading = false;
    QString m_toast;
    QList<AdminContentReport> m_reports;
    quint64 m_searchGeneration = 0;
};
