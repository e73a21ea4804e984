#pragma once

#include <QObject>
#include <QString>

// The notice "quillmere.pauseVideos": the short-video pager posts it when it stops being seen, and
// every live video player in the process pauses on it. It carries nothing. Reached as
// Platform::current().shared<PauseVideosNotice>(); main thread only.
class PauseVideosNotice : public QObject
{
    Q_OBJECT

public:
    static inline const QString name = QStringLiteral("quillmere.pauseVideos");

    // Delivers the notice to every receiver, synchronously.
    void post() { Q_EMIT posted(); }

Q_SIGNALS:
    void posted();
};
