/*
 * Fails loads and answers plays and pauses through queued calls, so no signal arrives inside the
 * call; destroying the player drops pending ones.
 */
#include "UnplayableVideoPlayback.h"

#include <QDebug>

void UnplayableVideoPlayback::load(const QUrl &url)
{
    qWarning() << "no media backend is installed; cannot play" << url;
    QMetaObject::invokeMethod(this, [this] { Q_EMIT failed(); }, Qt::QueuedConnection);
}

void UnplayableVideoPlayback::answerLater()
{
    QMetaObject::invokeMethod(this, [this] { Q_EMIT answered(false); }, Qt::QueuedConnection);
}

#include "moc_UnplayableVideoPlayback.cpp"
