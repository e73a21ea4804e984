#include "../ScreenRegistry.h"

namespace {

const ScreenRegistration placeholder({
    QStringLiteral("placeholder"),
    QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/App/qml/RootPlaceholder.qml")),
    [](RenderContext &context) { return QVariantMap{{QStringLiteral("dark"), context.dark}}; },
});

} // namespace
