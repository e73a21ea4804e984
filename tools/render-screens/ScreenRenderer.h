#pragma once

#include "ScreenRegistry.h"

#include <QImage>
#include <QString>

// Draws one registered screen offscreen with the software renderer, on a fresh test platform set
// to the given language and appearance.
class ScreenRenderer
{
public:
    // The picture, or a null image with `error` set.
    QImage render(const ScreenEntry &entry, const QString &language, bool dark, QString *error);
};
