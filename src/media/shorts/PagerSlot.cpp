#include "FeedViewSlots.h"

#include <QUrl>

// The feed screen takes the short-video pager through its slot as soon as this library is loaded.
namespace {

[[maybe_unused]] const bool pagerProvided = [] {
    FeedViewSlots::provide(QStringLiteral("pager"),
                           QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Media/shorts/qml/ShortsPagerView.qml")));
    return true;
}();

} // namespace
