#include "FeedViewSlots.h"

#include <QUrl>

namespace {

// The feed header hosts the story strip as soon as this library is loaded.
void provideStoryViews()
{
    FeedViewSlots::provide(QStringLiteral("storyRail"),
                           QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Media/stories/qml/StoryRail.qml")));
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(provideStoryViews)
