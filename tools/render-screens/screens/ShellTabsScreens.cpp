#include "../ScreenRegistry.h"

#include "tabs/AppTab.h"

#include <QMetaEnum>

namespace {
namespace SCREENS_FILE {

const QUrl tabBar(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/tabs/qml/QuillmereTabBar.qml"));

// The tab bar with `tab` selected, as it floats below the tab content.
ScreenEntry barWith(AppTab tab, bool rideActive)
{
    const QString name = QString::fromLatin1(QMetaEnum::fromType<AppTab>().valueToKey(int(tab))).toLower();
    return ScreenEntry{
        QStringLiteral("shell-tab-bar-%1%2").arg(name, rideActive ? QStringLiteral("-riding") : QString()),
        tabBar,
        [tab, rideActive](RenderContext &) {
            return QVariantMap{{QStringLiteral("selection"), int(tab)}, {QStringLiteral("rideActive"), rideActive}};
        },
        QSize(390, 80),
    };
}

const ScreenRegistration feed(barWith(AppTab::Feed, false));
const ScreenRegistration garage(barWith(AppTab::Garage, false));
const ScreenRegistration repair(barWith(AppTab::Repair, false));
const ScreenRegistration safety(barWith(AppTab::Safety, false));
const ScreenRegistration feedback(barWith(AppTab::Feedback, false));
const ScreenRegistration profile(barWith(AppTab::Profile, false));
// The ride dot shows on the ride tab whichever tab is selected.
const ScreenRegistration ridingOnFeed(barWith(AppTab::Feed, true));
const ScreenRegistration ridingOnSafety(barWith(AppTab::Safety, true));

} // namespace SCREENS_FILE
} // namespace
