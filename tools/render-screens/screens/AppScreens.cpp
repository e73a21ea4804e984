#include "../ScreenRegistry.h"

namespace {
namespace SCREENS_FILE {

// Without the backend configuration the app shows only this notice.
const ScreenRegistration configMissing({
    QStringLiteral("app-config-missing"),
    QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/App/qml/ConfigMissingView.qml")),
    {},
});

} // namespace SCREENS_FILE
} // namespace
