/*
 * Decides what a short's rail allows and tells the current user, and shares the short. The
 * overloads that take a feed work out ownership and role from it and pass them to the static
 * rules, which need no feed. Without a feed or a current user's uid they answer with no deletion
 * and an empty notice.
 */
#include "ShortRail.h"

#include "ShortShare.h"

#include "state/FeedViewModel.h"

#include "text/FeatureText.h"

#include "Platform.h"
#include "device/ShareSheet.h"

ItemMenu::Options ShortRail::menuOptions(bool own, UserRole role)
{
    ItemMenu::Options options;
    options.isOwn = own;
    options.canDelete = own || role == UserRole::admin;
    options.canModerate = false;
    return options;
}

QString ShortRail::hiddenNotice(bool hidden, bool own, UserRole role)
{
    if (!hidden)
        return {};
    // Ownership is asked before the role, so a moderator's own short carries the author's wording.
    if (own)
        return localizedString(QStringLiteral("Vom Moderator gesperrt – nur für dich sichtbar"));
    if (role == UserRole::moderator || role == UserRole::admin)
        return featureText(QStringLiteral("Vom Moderator gesperrt – für andere nicht sichtbar"),
                           QStringLiteral("Hidden by a moderator – not visible to others"));
    return {};
}

QString ShortRail::hiddenNotice(FeedViewModel *feed, const QString &authorUid, bool hidden) const
{
    if (!feed || !feed->currentUserUid())
        return {};
    return hiddenNotice(hidden, *feed->currentUserUid() == authorUid, feed->currentUserRole());
}

bool ShortRail::canDelete(FeedViewModel *feed, const QString &authorUid) const
{
    if (!feed || !feed->currentUserUid())
        return false;
    return menuOptions(*feed->currentUserUid() == authorUid, feed->currentUserRole()).canDelete;
}

void ShortRail::share(FeedViewModel *feed, const QString &authorUsername, const QString &shortId) const
{
    const QString text = ShortShare::text(authorUsername, shortId);
    // shareText() stands first in the condition, so a null feed still shares and only loses the
    // toast.
    if (Platform::current().shareSheet().shareText(text) == ShareSheet::Outcome::Copied && feed)
        feed->setToast(featureText(QStringLiteral("Link in die Zwischenablage kopiert."),
                                   QStringLiteral("Link copied to the clipboard.")));
}

#include "moc_ShortRail.cpp"
