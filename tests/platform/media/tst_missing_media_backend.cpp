#include "TestRunner.h"

#include "media/MediaBackend.h"
#include "media/QtVideoPlayback.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Run with QT_MEDIA_BACKEND naming a backend that is not installed, where Qt would end the process
// at the first player it makes: the app's players fail their loads instead, at once.
class MissingMediaBackendTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aLoadFailsAtOnce()
    {
        QVERIFY2(qEnvironmentVariable("QT_MEDIA_BACKEND") == QLatin1String("missing"), "run through CTest");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("movie.mp4"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        QVERIFY(!MediaBackend::usable());
        QtVideoPlaybackFactory players;
        const std::unique_ptr<VideoPlayback> playback = players.create();
        QSignalSpy failed(playback.get(), &VideoPlayback::failed);
        QSignalSpy answered(playback.get(), &VideoPlayback::answered);
        playback->load(QUrl::fromLocalFile(path));
        QVERIFY(failed.wait(5000));
        playback->play();
        QVERIFY(answered.wait(5000));
        QCOMPARE(answered.constFirst().constFirst().toBool(), false);
        QCOMPARE(failed.size(), 1);
    }
};

QUILLMERE_TEST_MAIN(MissingMediaBackendTest)
#include "tst_missing_media_backend.moc"
