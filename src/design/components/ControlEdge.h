#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>

// Whether a control can be told from what lies behind it. A control whose fill is too close to its
// surroundings gets the hairline edge of the separator token, so a field or a switch never vanishes
// into a card or the backdrop. Stateless; for screens the singleton ControlEdge.
class ControlEdge : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // Below this contrast ratio a fill does not stand out from what lies behind it.
    static constexpr double minimumContrast = 1.5;

    using QObject::QObject;

    // The contrast ratio (1 to 21, as for text) between `fill`, composed over `behind`, and `behind`.
    Q_INVOKABLE static double contrast(const QColor &fill, const QColor &behind);
    // True when a control filled with `fill` over `behind` needs an edge to be seen.
    Q_INVOKABLE static bool needed(const QColor &fill, const QColor &behind);
};
