/*
 * Publishes the C++ spacing, radius and font size constants to QML as three singletons. Each class
 * pairs read-only properties with static getters that return the constant of the same name, so the
 * numbers are kept in one place and C++ and QML cannot drift apart. The properties are CONSTANT
 * and have no change signal: a binding is not told of a new value, so the getters must keep
 * returning the same one.
 */
#pragma once

#include "Metrics.h"
#include "TextStyles.h"

#include <QObject>
#include <QQmlEngine>

// The spacing scale for screens: `spacing: QMSpacing.s`.
class SpacingTokens : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(QMSpacing)
    QML_SINGLETON

    // Gaps in points, smallest first.
    Q_PROPERTY(double xs READ xs CONSTANT)
    Q_PROPERTY(double s READ s CONSTANT)
    Q_PROPERTY(double m READ m CONSTANT)
    Q_PROPERTY(double l READ l CONSTANT)
    Q_PROPERTY(double xl READ xl CONSTANT)
    Q_PROPERTY(double xxl READ xxl CONSTANT)

public:
    using QObject::QObject;

    // The QMSpacing:: qualifier is required, since a bare xs would name this getter itself. In C++
    // QMSpacing means the constants, while in QML the same name means this singleton. A new step
    // needs a constant, a getter and a property.
    static constexpr double xs() { return QMSpacing::xs; }
    static constexpr double s() { return QMSpacing::s; }
    static constexpr double m() { return QMSpacing::m; }
    static constexpr double l() { return QMSpacing::l; }
    static constexpr double xl() { return QMSpacing::xl; }
    static constexpr double xxl() { return QMSpacing::xxl; }
};

// The corner radii for screens: `radius: QMRadius.m`.
class RadiusTokens : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(QMRadius)
    QML_SINGLETON

    // Radii in points, smallest first.
    Q_PROPERTY(double s READ s CONSTANT)
    Q_PROPERTY(double m READ m CONSTANT)
    Q_PROPERTY(double l READ l CONSTANT)
    Q_PROPERTY(double xl READ xl CONSTANT)

public:
    using QObject::QObject;

    // This scale has neither xs nor xxl, and its steps share names with the spacing scale without
    // sharing values through code: QMRadius::m and QMSpacing::m are separate constants.
    static constexpr double s() { return QMRadius::s; }
    static constexpr double m() { return QMRadius::m; }
    static constexpr double l() { return QMRadius::l; }
    static constexpr double xl() { return QMRadius::xl; }
};

// The text styles' sizes for screens: `font.pixelSize: QMFont.footnote`.
class FontTokens : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(QMFont)
    QML_SINGLETON

    // Sizes in points, largest first.
    Q_PROPERTY(double largeTitle READ largeTitle CONSTANT)
    Q_PROPERTY(double title READ title CONSTANT)
    Q_PROPERTY(double title2 READ title2 CONSTANT)
    Q_PROPERTY(double title3 READ title3 CONSTANT)
    Q_PROPERTY(double headline READ headline CONSTANT)
    Q_PROPERTY(double body READ body CONSTANT)
    Q_PROPERTY(double callout READ callout CONSTANT)
    Q_PROPERTY(double subheadline READ subheadline CONSTANT)
    Q_PROPERTY(double footnote READ footnote CONSTANT)
    Q_PROPERTY(double caption READ caption CONSTANT)
    Q_PROPERTY(double caption2 READ caption2 CONSTANT)

public:
    using QObject::QObject;

    // Being static, these can also be called from C++ without an instance. They carry the size
    // alone; a screen sets weight and family itself.
    static constexpr double largeTitle() { return QMFont::largeTitle; }
    static constexpr double title() { return QMFont::title; }
    static constexpr double title2() { return QMFont::title2; }
    static constexpr double title3() { return QMFont::title3; }
    static constexpr double headline() { return QMFont::headline; }
    static constexpr double body() { return QMFont::body; }
    static constexpr double callout() { return QMFont::callout; }
    static constexpr double subheadline() { return QMFont::subheadline; }
    static constexpr double footnote() { return QMFont::footnote; }
    static constexpr double caption() { return QMFont::caption; }
    static constexpr double caption2() { return QMFont::caption2; }
};
