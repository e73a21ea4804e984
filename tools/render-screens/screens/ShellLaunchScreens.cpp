#include "../ScreenRegistry.h"

#include <QVariantMap>

namespace {
namespace SCREENS_FILE {

const QUrl splashView(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/launch/qml/SplashView.qml"));

// The launch animation frozen at one instant; the clock of the fresh platform never moves, so the
// picture shows exactly that frame.
ScreenEntry frame(const char *name, double progress, QSize size = {390, 844})
{
    return {QString::fromLatin1(name), splashView,
            [progress](RenderContext &) { return QVariantMap{{QStringLiteral("frozenProgress"), progress}}; }, size};
}

// The first frame (all background), the shooting star at its brightest, the cruise under the
// wordmark with the sheen, the exit, and the standing last frame.
const ScreenRegistration start(frame("shell-launch-start", 0));
const ScreenRegistration fadeIn(frame("shell-launch-fade-in", 0.04));
const ScreenRegistration shootingStar(frame("shell-launch-shooting-star", 0.175));
const ScreenRegistration letters(frame("shell-launch-letters", 0.4));
const ScreenRegistration cruise(frame("shell-launch-cruise", 0.5));
const ScreenRegistration sheen(frame("shell-launch-sheen", 0.7));
const ScreenRegistration exit(frame("shell-launch-exit", 0.9));
const ScreenRegistration end(frame("shell-launch-end", 1));
// A landscape canvas: the scene keeps its proportions to the height.
const ScreenRegistration landscape(frame("shell-launch-landscape", 0.5, {844, 390}));

} // namespace SCREENS_FILE
} // namespace
