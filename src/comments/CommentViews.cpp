/*
 * Registers the comment sheet's QML page by URL under the name "comments".
 */
#include "CommentViews.h"

#include "FeedViewSlots.h"

#include <QUrl>

void provideCommentViews()
{
    FeedViewSlots::provide(QStringLiteral("comments"),
                           QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Comments/qml/CommentsSheetView.qml")));
}
