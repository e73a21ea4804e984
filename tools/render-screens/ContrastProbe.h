#pragma once

#include <QImage>
#include <QList>
#include <QString>

class QQuickItem;

// A control or label measured on a drawn picture: its most contrasting pixel against what lies around
// it, the way a reader's eye finds it.
struct MeasuredContrast
{
    // The item's object name.
    QString name;
    // The lowest ratio (1 to 21) against any of the samples of what lies around it.
    double ratio = 21;
    // The ratio it must reach.
    double goal = 1;

    bool met() const { return ratio >= goal; }
};

// Measures, on `picture` of the window that holds `root`, every visible, enabled item the table of
// measured items names: every switch (the design's switch track, 3:1, the goal of a control) and every
// tab-bar label (4.5:1, the goal of small text). What lies around a switch is sampled just outside its
// track; what lies behind a label at the corners of its box, which its glyphs do not reach.
QList<MeasuredContrast> measureContrasts(QQuickItem *root, const QImage &picture);
