#pragma once

#include "SplashFramePainter.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QString>

#include <memory>

// The canvas of the launch scene: shows the frame at `progress`, painted away from the main thread
// (SplashFramePainter) so that the window goes on while it is painted; until the first frame
// arrives it shows the background colour the scene rises from.
class SplashCanvas : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

    // The instant to draw, 0 (start) to 1 (end); values outside are clamped.
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    // The line under the wordmark; empty draws none.
    Q_PROPERTY(QString tagline READ tagline WRITE setTagline NOTIFY taglineChanged)
    // Whether the frame shown is not yet the one asked for last.
    Q_PROPERTY(bool drawing READ drawing NOTIFY drawingChanged)

public:
    explicit SplashCanvas(QQuickItem *parent = nullptr);
    ~SplashCanvas() override;

    double progress() const { return m_progress; }
    void setProgress(double progress);
    QString tagline() const { return m_tagline; }
    void setTagline(const QString &tagline);
    bool drawing() const { return m_shown != m_requested; }

Q_SIGNALS:
    void progressChanged();
    void taglineChanged();
    void drawingChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void requestFrame();
    void takeFrame();

    std::shared_ptr<SplashFramePainter> m_painter;
    double m_progress = 0;
    QString m_tagline;
    quint64 m_requested = 0;
    quint64 m_shown = 0;
    SplashFramePainter::Frame m_frame;
    bool m_frameChanged = false;
};
