/*
 * Turns the menu's groups into nested maps that QML can read, at construction and again on each
 * currentUserChanged of the session. Each rebuild makes the whole list afresh from the session's
 * current user.
 */
#include "ProfileMenuState.h"

#include "ProfileMenuRows.h"

#include "Platform.h"
#include "session/AuthViewModel.h"

ProfileMenuState::ProfileMenuState(QObject *parent) : QObject(parent)
{
    connect(&Platform::current().shared<AuthViewModel>(), &AuthViewModel::currentUserChanged, this,
            &ProfileMenuState::rebuild);
    // The signal reports later changes only, so a rider already signed in is picked up here.
    rebuild();
}

void ProfileMenuState::rebuild()
{
    QVariantList groups;
    for (const ProfileMenuGroup &group : profileMenuGroups(Platform::current().shared<AuthViewModel>().currentUser())) {
        QVariantList rows;
        for (const ProfileMenuRow &row : group.rows) {
            rows.append(QVariantMap{{QStringLiteral("id"), row.id},
                                    {QStringLiteral("symbol"), row.symbol},
                                    {QStringLiteral("title"), row.title},
                                    {QStringLiteral("subtitle"), row.subtitle},
                                    {QStringLiteral("view"), row.view},
                                    {QStringLiteral("properties"), row.properties},
                                    {QStringLiteral("ownBar"), row.ownBar}});
        }
        groups.append(QVariantMap{{QStringLiteral("kind"), group.kind},
                                  {QStringLiteral("title"), group.title},
                                  {QStringLiteral("rows"), rows}});
    }
    // The maps are compared by value: a change to the user that leaves the menu alike emits
    // nothing, and the view keeps its rows.
    if (groups == m_groups)
        return;
    m_groups = groups;
    Q_EMIT groupsChanged();
}

#include "moc_ProfileMenuState.cpp"
