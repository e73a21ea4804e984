#include "../ScreenRegistry.h"

#include "testing/InMemorySettings.h"
#include "testing/TestPlatform.h"

namespace {
namespace SCREENS_FILE {

const QUrl gallery(QStringLiteral("qrc:/qt/qml/Quillmere/Design/theme/qml/DesignGallery.qml"));

// The tokens and pickers in the palette a rider gets without a choice.
const ScreenRegistration designGallery({
    QStringLiteral("design-gallery"),
    gallery,
    [](RenderContext &) { return QVariantMap{}; },
});

// The same page with another palette stored, to see the palette-dependent tokens change.
const ScreenRegistration designGalleryAutumn({
    QStringLiteral("design-gallery-autumn"),
    gallery,
    [](RenderContext &context) {
        context.platform.settings->setValue(QStringLiteral("quillmere.palette"), QStringLiteral("autumn"));
        return QVariantMap{};
    },
});

} // namespace SCREENS_FILE
} // namespace
