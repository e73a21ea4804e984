#include "ProfileMenuSlots.h"

#include <QCoreApplication>
#include <QUrl>

namespace {

// The help page, opened from the profile menu, pushes the weekly suggestion, and the
// administrator's menu offers the review of the suggestions, once this library is loaded.
void provideWishViews()
{
    ProfileMenuSlots::provide(QStringLiteral("weeklySuggestion"),
                              QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Assistant/wish/qml/AiWishView.qml")));
    ProfileMenuSlots::provide(QStringLiteral("suggestionReview"),
                              QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Assistant/review/qml/AiWishReviewView.qml")));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(provideWishViews)
