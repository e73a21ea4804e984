#pragma once

#include "ColorValue.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>

// The colour tokens for screens, resolved for the rider's appearance and palette:
// `color: AppColor.textPrimary`. Every property changes (tokensChanged) when the palette, the
// rider's appearance choice or the device's appearance changes. DarkAppColor holds the same tokens
// always resolved for the dark appearance, for what is drawn over video whatever the appearance.
class AppColorTokens : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AppColor)
    QML_SINGLETON

    // True while views are drawn in the dark appearance.
    Q_PROPERTY(bool dark READ dark NOTIFY tokensChanged)
    // The palette in force, by its raw value ("nightfall" when none is chosen).
    Q_PROPERTY(QString paletteName READ paletteName NOTIFY tokensChanged)

    // Fixed tokens.
    Q_PROPERTY(QColor heart READ heart NOTIFY tokensChanged)
    Q_PROPERTY(QColor signal READ signal NOTIFY tokensChanged)
    Q_PROPERTY(QColor error READ error NOTIFY tokensChanged)
    Q_PROPERTY(QColor volt READ volt NOTIFY tokensChanged)
    Q_PROPERTY(QColor cyan READ cyan NOTIFY tokensChanged)
    Q_PROPERTY(QColor verifiedGreen READ verifiedGreen NOTIFY tokensChanged)
    Q_PROPERTY(QColor onVerifiedGreen READ onVerifiedGreen NOTIFY tokensChanged)
    Q_PROPERTY(QColor gold READ gold NOTIFY tokensChanged)
    Q_PROPERTY(QColor onGold READ onGold NOTIFY tokensChanged)
    Q_PROPERTY(QColor orange READ orange NOTIFY tokensChanged)
    Q_PROPERTY(QColor warning READ warning NOTIFY tokensChanged)
    Q_PROPERTY(QColor warningText READ warningText NOTIFY tokensChanged)
    Q_PROPERTY(QColor errorText READ errorText NOTIFY tokensChanged)
    Q_PROPERTY(QColor errorFill READ errorFill NOTIFY tokensChanged)
    Q_PROPERTY(QColor signalFill READ signalFill NOTIFY tokensChanged)
    Q_PROPERTY(QColor heartFill READ heartFill NOTIFY tokensChanged)
    Q_PROPERTY(QColor onMedia READ onMedia NOTIFY tokensChanged)

    // Appearance-dependent tokens.
    Q_PROPERTY(QColor background READ background NOTIFY tokensChanged)
    Q_PROPERTY(QColor textPrimary READ textPrimary NOTIFY tokensChanged)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY tokensChanged)
    Q_PROPERTY(QColor separator READ separator NOTIFY tokensChanged)
    Q_PROPERTY(QColor glassBorder READ glassBorder NOTIFY tokensChanged)
    Q_PROPERTY(QColor controlEdge READ controlEdge NOTIFY tokensChanged)
    Q_PROPERTY(QColor barLabel READ barLabel NOTIFY tokensChanged)

    // Palette-dependent tokens (accent = paletteAccent, surfaceMuted = surface).
    Q_PROPERTY(QColor accent READ accent NOTIFY tokensChanged)
    Q_PROPERTY(QColor paletteAccent READ accent NOTIFY tokensChanged)
    Q_PROPERTY(QColor brand READ brand NOTIFY tokensChanged)
    Q_PROPERTY(QColor onBrand READ onBrand NOTIFY tokensChanged)
    Q_PROPERTY(QColor onAccent READ onAccent NOTIFY tokensChanged)
    Q_PROPERTY(QColor surfaceMuted READ surfaceMuted NOTIFY tokensChanged)
    Q_PROPERTY(QColor surface READ surfaceMuted NOTIFY tokensChanged)
    Q_PROPERTY(QColor card READ card NOTIFY tokensChanged)
    Q_PROPERTY(QColor glassFill READ glassFill NOTIFY tokensChanged)
    Q_PROPERTY(QColor barFill READ barFill NOTIFY tokensChanged)
    Q_PROPERTY(QColor brandSoft READ brandSoft NOTIFY tokensChanged)

    // The ends of the gradients (BrandGradient, HeroGradient and SignalGradient draw them).
    Q_PROPERTY(QColor brandGradientStart READ brandGradientStart NOTIFY tokensChanged)
    Q_PROPERTY(QColor brandGradientEnd READ brandGradientEnd NOTIFY tokensChanged)
    Q_PROPERTY(QColor heroGradientStart READ heroGradientStart NOTIFY tokensChanged)
    Q_PROPERTY(QColor heroGradientEnd READ heroGradientEnd NOTIFY tokensChanged)
    Q_PROPERTY(QColor signalGradientStart READ signalGradientStart NOTIFY tokensChanged)
    Q_PROPERTY(QColor signalGradientEnd READ signalGradientEnd NOTIFY tokensChanged)

public:
    explicit AppColorTokens(QObject *parent = nullptr);

    bool dark() const;
    QString paletteName() const;

    QColor heart() const;
    QColor signal() const;
    QColor error() const;
    QColor volt() const;
    QColor cyan() const;
    QColor verifiedGreen() const;
    QColor onVerifiedGreen() const;
    QColor gold() const;
    QColor onGold() const;
    QColor orange() const;
    QColor warning() const;
    QColor warningText() const;
    QColor errorText() const;
    QColor errorFill() const;
    QColor signalFill() const;
    QColor heartFill() const;
    QColor onMedia() const;

    QColor background() const;
    QColor textPrimary() const;
    QColor textSecondary() const;
    QColor separator() const;
    QColor glassBorder() const;
    QColor controlEdge() const;
    QColor barLabel() const;

    QColor accent() const;
    QColor brand() const;
    QColor onBrand() const;
    QColor onAccent() const;
    QColor surfaceMuted() const;
    QColor card() const;
    QColor glassFill() const;
    QColor barFill() const;
    QColor brandSoft() const;

    QColor brandGradientStart() const;
    QColor brandGradientEnd() const;
    QColor heroGradientStart() const;
    QColor heroGradientEnd() const;
    QColor signalGradientStart() const;
    QColor signalGradientEnd() const;

Q_SIGNALS:
    void tokensChanged();

protected:
    // Tokens resolved for `style` whatever the rider's and the device's appearance.
    AppColorTokens(InterfaceStyle style, QObject *parent);

private:
    InterfaceStyle style() const;
    QColor resolve(const DynamicColor &color) const;

    // Unspecified: the appearance in force.
    InterfaceStyle m_forcedStyle = InterfaceStyle::Unspecified;
};

// The colour tokens of the dark appearance, for screens that the video behind them keeps dark:
// `color: DarkAppColor.textSecondary`. They still follow the palette.
class DarkAppColorTokens : public AppColorTokens
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DarkAppColor)
    QML_SINGLETON

public:
    explicit DarkAppColorTokens(QObject *parent = nullptr);
};
