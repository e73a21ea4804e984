#pragma once

#include "SplashRenderer.h"

#include <QQmlEngine>
#include <QQuickPaintedItem>
#include <QString>

// The canvas of the launch scene: paints the frame at `progress` with its own renderer.
class SplashCanvas : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    // The instant to draw, 0 (start) to 1 (end); values outside are clamped.
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    // The line under the wordmark; empty draws none.
    Q_PROPERTY(QString tagline READ tagline WRITE setTagline NOTIFY taglineChanged)

public:
    explicit SplashCanvas(QQuickItem *parent = nullptr);

    double progress() const { return m_progress; }
    void setProgress(double progress);
    QString tagline() const { return m_tagline; }
    void setTagline(const QString &tagline);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void progressChanged();
    void taglineChanged();

private:
    SplashRenderer m_renderer;
    double m_progress = 0;
    QString m_tagline;
};
