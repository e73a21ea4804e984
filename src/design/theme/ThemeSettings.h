#pragma once

#include "AppearanceSetting.h"
#include "QMPalette.h"

#include <QObject>

// The writer of the two look settings ("quillmere.palette" and "quillmere.appearance"). The device
// settings announce no changes of their own, so everything that changes the look writes through
// here and every open screen hears of it. One per platform.
class ThemeSettings : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The installed platform's instance.
    static ThemeSettings &current();

    // Stores the palette's raw value; announces it when the stored text changes.
    void setPalette(QMPalette palette);
    // Stores the choice's raw value; announces it when the stored text changes.
    void setAppearance(AppearanceSetting setting);

Q_SIGNALS:
    void paletteChanged();
    void appearanceChanged();
};
