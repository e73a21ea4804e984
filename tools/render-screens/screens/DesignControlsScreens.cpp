/*
 * Registers one picture for each pair of gallery page and palette, built in a nested loop during
 * static initialisation; each picture's lambda stores its palette and passes its page to the
 * shared QML gallery.
 */
#include "../ScreenRegistry.h"

#include "testing/InMemorySettings.h"
#include "testing/TestPlatform.h"
#include "theme/QMPalette.h"

#include <vector>

namespace {
namespace SCREENS_FILE {

// Defined before `pages`, whose initialiser copies it.
const QUrl gallery(QStringLiteral("qrc:/qt/qml/Quillmere/Design/components/qml/DesignControlsGallery.qml"));

// Each page of the controls gallery in each of the four palettes: design-controls-<page>-<palette>.
std::vector<ScreenRegistration> registerPages()
{
    std::vector<ScreenRegistration> registrations;
    for (const QString &page : {QStringLiteral("controls"), QStringLiteral("lists"), QStringLiteral("states"),
                               QStringLiteral("symbols")}) {
        for (const QMPalette palette : QMPalette::allCases()) {
            const QString paletteName = palette.rawValue();
            registrations.emplace_back(ScreenEntry{
                QStringLiteral("design-controls-%1-%2").arg(page, paletteName),
                gallery,
                [page, paletteName](RenderContext &context) {
                    // Stored when the picture is prepared, not at registration, as the settings
                    // belong to the context. Page and palette name are captured by value because
                    // the loop variables are gone by then.
                    context.platform.settings->setValue(QString::fromLatin1(QMPalette::settingKey), paletteName);
                    return QVariantMap{{QStringLiteral("page"), page}};
                },
            });
        }
    }
    return registrations;
}

const std::vector<ScreenRegistration> pages = registerPages();

} // namespace SCREENS_FILE
} // namespace
