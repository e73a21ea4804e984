#include "../ScreenRegistry.h"

namespace {
namespace SCREENS_FILE {

// The help page with its topics, the legal rows and the way to the weekly suggestion.
const ScreenRegistration help({
    QStringLiteral("shell-help"),
    QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/help/qml/HelpView.qml")),
    [](RenderContext &) { return QVariantMap(); },
    QSize(390, 1100),
});

} // namespace SCREENS_FILE
} // namespace
