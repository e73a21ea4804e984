#include "../ScreenRegistry.h"

namespace {

// Without the backend configuration the app shows only this notice.
const ScreenRegistration configMissing({
    QStringLiteral("app-config-missing"),
    QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/App/qml/ConfigMissingView.qml")),
    {},
});

} // namespace
