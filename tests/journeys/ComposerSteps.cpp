/*
 * Drives the composer through its on-screen controls, for journey tests. Steps look items up
 * through JourneyApp, tap them, then poll properties until the result shows. Only pick opens the
 * composer when its panel is absent; the others expect their controls to be reachable.
 */
#include "ComposerSteps.h"

#include "JourneyApp.h"

#include <QQuickItem>

namespace composersteps {

QObject *sheet(JourneyApp &app)
{
    QQuickItem *panel = app.find(QStringLiteral("composerPanel"));
    // Null when the panel is absent, has no parent item, or that parent's property holds no
    // QObject.
    return panel && panel->parentItem() ? panel->parentItem()->property("sheet").value<QObject *>() : nullptr;
}

bool pick(JourneyApp &app, const QString &file)
{
    if (!app.find(QStringLiteral("composerPanel")) && !app.tap(QStringLiteral("createButton")))
        return false;
    QObject *composer = sheet(app);
    if (!composer)
        return false;
    // Read before the tap, so even a quick load shows as a change.
    const int revision = composer->property("videoRevision").toInt();
    app.chooseFileNext(file);
    return app.tap(QStringLiteral("pickerArea"))
        && app.waitUntil(
            [composer, revision] {
                // Idle alone could be true before loading starts. A refusal also returns true, so
                // callers needing a video must check errorText.
                return !composer->property("isLoadingMedia").toBool()
                    && (composer->property("videoRevision").toInt() != revision
                        || !composer->property("errorText").toString().isEmpty());
            },
            QStringLiteral("the picked file is loaded or refused"), 30'000);
}

bool openEditor(JourneyApp &app, double seconds)
{
    return app.tap(QStringLiteral("editVideoButton"))
        && app.waitUntil(
            [&app, seconds] {
                QQuickItem *slider = app.find(QStringLiteral("endSlider"));
                // Allows a slightly short length: for 5 seconds, 4.95 passes.
                return slider && slider->property("to").toDouble() >= seconds - 0.1;
            },
            QStringLiteral("the editor knows the movie's length"), 30'000);
}

bool tapSliderAt(JourneyApp &app, const QString &slider, double fraction)
{
    QQuickItem *item = app.waitFor(slider);
    if (!item)
        return false;
    // A slider that has just come may still be moving into place (the editor's sheet rising, its
    // column laid out anew), and a point taken before then lands beside it.
    app.waitUntilAtRest(item);
    // Fractions span the track inside the padding: padding 10, width 200 and fraction 0.25 give x
    // = 60.
    const double left = item->property("leftPadding").toDouble();
    const double width = item->property("availableWidth").toDouble();
    app.tapAt(item->mapToScene(QPointF(left + fraction * width, item->height() / 2)).toPoint());
    return true;
}

} // namespace composersteps
