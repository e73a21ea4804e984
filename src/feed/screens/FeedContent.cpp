/*
 * Picks what the feed area shows by running through ordered checks, where the first match wins,
 * and words the messages for empty tabs. It keeps no state, so equal inputs give the same answer.
 */
#include "FeedContent.h"

#include "text/FeatureText.h"

FeedContent decideFeedContent(const FeedContentInputs &in)
{
    if (!in.signedIn)
        return FeedContent::Nothing;
    // Asked before the errors, so an error left from an earlier try gives way to the loading state
    // while a retry runs on an empty feed.
    if (in.isLoading && in.itemsEmpty)
        return FeedContent::Loading;
    if (!in.loadError.isEmpty() && in.itemsEmpty)
        return FeedContent::LoadError;
    if (in.tab == FeedTab::Feed) {
        if (!in.postsLoadError.isEmpty() && in.postsEmpty)
            return FeedContent::PostsError;
        return in.postsEmpty ? FeedContent::PostsEmpty : FeedContent::PostList;
    }
    if (in.followingOnly && in.followingLoading && in.videosEmpty)
        return FeedContent::FollowingLoading;
    if (in.followingOnly && !in.followingLoadError.isEmpty())
        return FeedContent::FollowingError;
    // In followed-only mode this error is passed over, and the result is the pager or the empty
    // message.
    if (!in.followingOnly && !in.videosLoadError.isEmpty() && in.videosEmpty)
        return FeedContent::VideosError;
    return in.videosEmpty ? FeedContent::VideosEmpty : FeedContent::Pager;
}

QString emptyVideosMessage(bool followingOnly, bool followsAnyone)
{
    // The category text comes first because whom the user follows matters just in followed-only
    // mode.
    if (!followingOnly)
        return featureText(QStringLiteral("Noch keine Videos in dieser Kategorie."),
                           QStringLiteral("No videos in this category yet."));
    if (!followsAnyone)
        return featureText(
            QStringLiteral("Du folgst noch keinem Profil. Folge Personen, deren Videos du hier sehen möchtest."),
            QStringLiteral("You are not following anyone yet. Follow profiles to see their videos here."));
    return featureText(QStringLiteral("Deine gefolgten Profile haben hier noch keine passenden Videos."),
                       QStringLiteral("Your followed profiles have no matching videos here yet."));
}

QString emptyPostsMessage()
{
    return QStringLiteral(
        "Noch keine Beiträge im Feed. Poste z.B. ein Bild oder einen Text – etwa für ein Treffen.");
}

#include "moc_FeedContent.cpp"
