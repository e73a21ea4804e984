#include "SafetyFixture.h"

#include "screens/FallTest.h"

#include "sensors/MotionSample.h"
#include "testing/FakeMotionService.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace {
namespace SCREENS_FILE {

const QUrl card(QStringLiteral("qrc:/qt/qml/Quillmere/Safety/qml/FallTestCard.qml"));
const QSize cardSize{390, 720};

// The card's run, once the card is on screen.
FallTest *shownTest()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window)) {
            for (QQuickItem *item : quick->contentItem()->childItems()) {
                if (auto *test = item->findChild<FallTest *>())
                    return test;
            }
        }
    }
    return nullptr;
}

// Starts the card's test and drops the phone: a hard knock, then 31 s lying turned over.
void dropOnceShown(RenderContext &context)
{
    QPointer<FakeMotionService> motion = context.platform.motion;
    TestClock *clock = context.platform.clock;
    motion->setDeviceMotionAvailable(false);
    QTimer::singleShot(50, motion, [motion, clock] {
        FallTest *test = shownTest();
        if (!test || !motion)
            return;
        // A phone that has been on for a while: the simulated ride lies after its start.
        clock->advance(600'000);
        test->start();
        for (int i = 1; i <= 1650; ++i) {
            clock->advance(20);
            const double at = double(clock->uptimeMs()) / 1000.0;
            const double g = i == 100 ? 4.6 : 1.0;
            const Acceleration tilted = i > 100 ? Acceleration{0.6428 * g, 0, -0.766 * g} : Acceleration{0, 0, -g};
            motion->push(AccelerometerSample{at, tilted});
            if (!test->running())
                return;
        }
    });
}

// Before the first run.
const ScreenRegistration idle({
    QStringLiteral("safety-fall-test"),
    card,
    [](RenderContext &) { return QVariantMap{{QStringLiteral("rideActive"), false}}; },
    cardSize,
});

// After a drop: every criterion met and the result that an alert would have started.
const ScreenRegistration dropped({
    QStringLiteral("safety-fall-test-would-trigger"),
    card,
    [](RenderContext &context) {
        dropOnceShown(context);
        return QVariantMap{{QStringLiteral("rideActive"), false}};
    },
    cardSize,
});

// During a ride the test is not available.
const ScreenRegistration duringRide({
    QStringLiteral("safety-fall-test-ride-active"),
    card,
    [](RenderContext &) { return QVariantMap{{QStringLiteral("rideActive"), true}}; },
    QSize{390, 360},
});

} // namespace SCREENS_FILE
} // namespace
