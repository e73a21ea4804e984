#pragma once

#include "data/records/ShortVideo.h"

#include "core/Cancellation.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

// The screen of one of the rider's own short videos that is not ready yet: its status while it is
// prepared, sent or processed, and from "ready" on its video. While the screen is shown it reads
// the record again every 10 s (the server's list of the rider's shorts, then the upload status
// store, whose record wins unless the server's is "ready") until the short is ready or failed.
// Main thread; the QML view only draws it.
class OwnVideoDetailState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The record as its document dictionary (with "id"), as the profile's grid hands it over.
    Q_PROPERTY(QVariantMap video READ videoData WRITE setVideoData NOTIFY videoChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY videoChanged)
    Q_PROPERTY(QString processingStatus READ processingStatus NOTIFY videoChanged)
    // The status as the rider reads it; the key itself when the tables hold no text for it.
    Q_PROPERTY(QString statusText READ statusText NOTIFY videoChanged)
    // The video's address once it is ready and playable; empty otherwise.
    Q_PROPERTY(QUrl playerUrl READ playerUrl NOTIFY videoChanged)
    // The spinner of the status column shows (every status but "failed").
    Q_PROPERTY(bool showsSpinner READ showsSpinner NOTIFY videoChanged)
    // The screen is shown (between appear() and disappear()).
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    // The record is being read again every 10 s.
    Q_PROPERTY(bool polling READ polling NOTIFY pollingChanged)

public:
    static constexpr qint64 pollMs = 10'000;
    // A short still processing after this many reads is left alone until the screen is opened again.
    static constexpr int maxPolls = 48;

    explicit OwnVideoDetailState(QObject *parent = nullptr);
    ~OwnVideoDetailState() override;

    const ShortVideo &video() const { return m_video; }
    void setVideo(const ShortVideo &video);
    QVariantMap videoData() const { return m_video.asFirestoreData(); }
    void setVideoData(const QVariantMap &data);
    QString caption() const { return m_video.caption; }
    QString processingStatus() const { return m_video.processingStatus; }
    QString statusText() const;
    QUrl playerUrl() const;
    bool showsSpinner() const { return m_video.processingStatus != ProcessingStatus::failed; }
    bool active() const { return m_active; }
    bool polling() const { return m_polling; }
    // How many times the server was asked, for tests.
    int serverReads() const { return m_serverReads; }

    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();

Q_SIGNALS:
    void videoChanged();
    void activeChanged();
    void pollingChanged();

private:
    static QCoro::Task<> poll(QPointer<OwnVideoDetailState> self, CancellationToken token);
    void setPolling(bool polling);

    ShortVideo m_video;
    bool m_active = false;
    bool m_polling = false;
    int m_serverReads = 0;
    CancellationSource m_pollSource;
};
