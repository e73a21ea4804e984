#pragma once

#include "FeedTab.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the content area under the feed header shows. QML reads the values as FeedContent.Loading ...
namespace FeedContentValues {
Q_NAMESPACE
QML_NAMED_ELEMENT(FeedContent)

enum class FeedContent {
    Nothing,          // nobody signed in
    Loading,          // the first pages load and nothing is there yet
    LoadError,        // the whole load failed with nothing loaded; retry reloads
    PostsError,       // the post tab's list failed and is empty; retry reloads
    PostsEmpty,       // no posts to show
    PostList,         // the post list
    FollowingLoading, // followed-only: the followed videos load, none there yet
    FollowingError,   // followed-only: their refresh failed; retry refreshes them
    VideosError,      // the video list failed and is empty; retry reloads
    Pager,            // the short-video pager
    VideosEmpty,      // no videos to show (the message says why)
};
Q_ENUM_NS(FeedContent)
} // namespace FeedContentValues

using FeedContent = FeedContentValues::FeedContent;

// Everything the decision reads, taken from the feed state at one moment.
struct FeedContentInputs
{
    bool signedIn = false;
    FeedTab tab = FeedTab::Shorts;
    bool isLoading = false;
    bool itemsEmpty = true;
    QString loadError;
    QString postsLoadError;
    bool postsEmpty = true;
    bool followingOnly = false;
    bool followingLoading = false;
    QString followingLoadError;
    QString videosLoadError;
    bool videosEmpty = true;
};

// The first row of the feed screen's table that matches. A whole-feed failure shows only while
// nothing is loaded; the failure of one list only while that list is empty; a failed refresh of
// followed videos shows in followed-only mode even when videos exist.
FeedContent decideFeedContent(const FeedContentInputs &inputs);

// The text of the empty video tab, in the device language.
QString emptyVideosMessage(bool followingOnly, bool followsAnyone);
// The text of the empty post tab: German in every language.
QString emptyPostsMessage();
