#include "AdminViewModel.h"

#include "ModerationError.h"

#include "Platform.h"
#include "backend/Functions.h"
#include "text/FeatureText.h"
#include "text/Trimming.h"

#include <QPointer>

namespace {

Functions &functions()
{
    return *Platform::current().backend().functions;
}

} // namespace

AdminViewModel::AdminViewModel(QObject *parent) : QObject(parent), m_userList(this) {}

void AdminViewModel::setToast(const QString &toast)
{
    if (toast == m_toast)
        return;
    m_toast = toast;
    Q_EMIT toastChanged();
}

QVariantList AdminViewModel::reportsData() const
{
    QVariantList rows;
    rows.reserve(m_reports.size());
    for (const AdminContentReport &report : m_reports)
        rows.append(report.toVariantMap());
    return rows;
}

QCoro::Task<> AdminViewModel::loadReports()
{
    QPointer<AdminViewModel> self(this);
    const QString function = QStringLiteral("getOpenContentReports");
    QVariant answer;
    try {
        answer = co_await functions().call(function, {});
    } catch (...) {
        const QString description = describeModerationFailure(std::current_exception());
        if (self)
            self->setToast(QStringLiteral("Meldungen konnten nicht geladen werden: ") + description);
        co_return;
    }
    if (self)
        self->setReports(AdminContentReport::listFromAnswer(answer));
}

QCoro::Task<> AdminViewModel::resolve(AdminContentReport report, QString action)
{
    QPointer<AdminViewModel> self(this);
    const QString function = QStringLiteral("resolveContentReport");
    const QVariantMap request{{QStringLiteral("reportId"), report.id}, {QStringLiteral("action"), action}};
    try {
        co_await functions().call(function, request);
    } catch (...) {
        const QString description = describeModerationFailure(std::current_exception());
        if (self) {
            self->setToast(QStringLiteral("Bearbeitung fehlgeschlagen: ") + description);
            Q_EMIT self->resolutionFinished(report.id);
        }
        co_return;
    }
    if (!self)
        co_return;
    QList<AdminContentReport> remaining = m_reports;
    remaining.removeIf([&report](const AdminContentReport &entry) { return entry.id == report.id; });
    setReports(std::move(remaining));
    setToast(QStringLiteral("Meldung bearbeitet."));
    Q_EMIT resolutionFinished(report.id);
}

QCoro::Task<> AdminViewModel::search(QString text)
{
    QPointer<AdminViewModel> self(this);
    const quint64 generation = ++m_searchGeneration;
    setLoading(true);
    QList<User> found;
    try {
        found = co_await m_repo.searchUsers(trimSpacesAndTabs(text), searchLimit);
    } catch (...) {
        const QString description = describeModerationFailure(std::current_exception());
        if (!self || self->m_searchGeneration != generation)
            co_return;
        self->setToast(QStringLiteral("Suche fehlgeschlagen: ") + description);
        self->setLoading(false);
        co_return;
    }
    // A newer search owns the list and the loading flag.
    if (!self || self->m_searchGeneration != generation)
        co_return;
    self->m_userList.replace(std::move(found));
    Q_EMIT self->usersChanged();
    self->setLoading(false);
}

QCoro::Task<> AdminViewModel::toggleVerified(User user)
{
    QPointer<AdminViewModel> self(this);
    const bool verified = !user.isVerified;
    try {
        co_await m_repo.setVerified(user.uid, verified);
    } catch (...) {
        const QString description = describeModerationFailure(std::current_exception());
        // The listed flag stays, so the same button sends the same value again and finishes the copy.
        if (self)
            self->setToast(QStringLiteral("Fehlgeschlagen: ") + description);
        co_return;
    }
    if (!self)
        co_return;
    patchUser(user.uid, [](User &u, bool value) { u.isVerified = value; }, verified);
    setToast(verified ? QStringLiteral("Häkchen vergeben.") : QStringLiteral("Häkchen entzogen."));
}

QCoro::Task<> AdminViewModel::toggleModerator(User user)
{
    QPointer<AdminViewModel> self(this);
    const bool enabled = !user.isModerator;
    const QString function = QStringLiteral("setModerator");
    const QVariantMap request{{QStringLiteral("uid"), user.uid}, {QStringLiteral("enabled"), enabled}};
    try {
        co_await functions().call(function, request);
    } catch (...) {
        const QString description = describeModerationFailure(std::current_exception());
        if (self)
            self->setToast(description);
        co_return;
    }
    if (!self)
        co_return;
    patchUser(user.uid, [](User &u, bool value) { u.isModerator = value; }, enabled);
    setToast(enabled ? featureText(QStringLiteral("Zum Moderator ernannt."), QStringLiteral("Appointed as moderator."))
                     : featureText(QStringLiteral("Moderator-Rolle entzogen."), QStringLiteral("Moderator role removed.")));
}

QCoro::Task<> AdminViewModel::toggleBanned(User user)
{
    QPointer<AdminViewModel> self(this);
    const bool banned = !user.isBanned;
    try {
        co_await m_repo.setBanned(user.uid, banned);
    } catch (...) {
        const QString description = describeModerationFailure(std::current_exception());
        if (self)
            self->setToast(QStringLiteral("Fehlgeschlagen: ") + description);
        co_return;
    }
    if (!self)
        co_return;
    patchUser(user.uid, [](User &u, bool value) { u.isBanned = value; }, banned);
    setToast(banned ? QStringLiteral("Nutzer gesperrt.") : QStringLiteral("Sperre aufgehoben."));
}

void AdminViewModel::startLoadReports()
{
    loadReports();
}

void AdminViewModel::startResolve(const QVariantMap &report, const QString &action)
{
    resolve(AdminContentReport::fromVariantMap(report), action);
}

void AdminViewModel::startSearch(const QString &text)
{
    search(text);
}

void AdminViewModel::startToggleVerified(const QString &uid)
{
    if (std::optional<User> user = listedUser(uid))
        toggleVerified(*user);
}

void AdminViewModel::startToggleModerator(const QString &uid)
{
    if (std::optional<User> user = listedUser(uid))
        toggleModerator(*user);
}

void AdminViewModel::startToggleBanned(const QString &uid)
{
    if (std::optional<User> user = listedUser(uid))
        toggleBanned(*user);
}

QVariantList AdminViewModel::cardActions(const QString &type, bool isAdmin) const
{
    QVariantList rows;
    for (const ModerationAction &action : reportCardActions(type, isAdmin))
        rows.append(action.toVariantMap());
    return rows;
}

void AdminViewModel::setLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void AdminViewModel::setReports(QList<AdminContentReport> reports)
{
    m_reports = std::move(reports);
    Q_EMIT reportsChanged();
}

void AdminViewModel::patchUser(const QString &uid, void (*change)(User &, bool), bool value)
{
    const QList<User> &listed = m_userList.users();
    for (qsizetype row = 0; row < listed.size(); ++row) {
        if (listed.at(row).uid == uid) {
            User changed = listed.at(row);
            change(changed, value);
            m_userList.setUser(row, changed);
            Q_EMIT usersChanged();
            return;
        }
    }
}

std::optional<User> AdminViewModel::listedUser(const QString &uid) const
{
    for (const User &user : m_userList.users()) {
        if (user.uid == uid)
            return user;
    }
    return std::nullopt;
}

#include "moc_AdminViewModel.cpp"
