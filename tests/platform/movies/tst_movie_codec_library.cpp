#include "movies/MovieCodecLibrary.h"
#include "../TestFiles.h"
#include "TestRunner.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTest>

class MovieCodecLibraryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A library that is missing, no library at all, or one without the movie functions is refused
    // with its reason, never loaded half.
    void refusesWhatIsNoMovieLibrary_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << "missing" << "missing.so";
        QTest::newRow("a text file") << "text" << "not-a-library.so";
        QTest::newRow("a library without the movie functions") << "other" << "no movie library";
    }

    void refusesWhatIsNoMovieLibrary()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        QString path = folder.filePath(QStringLiteral("missing.so"));
        if (kind == QLatin1String("text")) {
            path = folder.filePath(QStringLiteral("not-a-library.so"));
            QVERIFY(writeFile(path, "no code in here\n"));
        } else if (kind == QLatin1String("other")) {
            path = QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.6");
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        }
        QString error;
        QCOMPARE(MovieCodecLibrary::open(path, &error), nullptr);
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    // The tests and the app run from the build folder find the library the build wrote.
    void findsTheBuiltLibrary()
    {
        const QStringList candidates = MovieCodecLibrary::candidates();
        QVERIFY(!candidates.isEmpty());
        QVERIFY2(QFileInfo::exists(candidates.last()), qPrintable(candidates.join(u' ')));
        const MovieCodec &codec = MovieCodecLibrary::require();
        QCOMPARE(&MovieCodecLibrary::require(), &codec);
    }

    // Failures inside the library come back as results, not as exceptions across its edge.
    void reportsAFileThatIsNoMovie()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("notes.mp4"));
        QVERIFY(writeFile(path, "these are notes, not a movie"));
        const MovieCodec &codec = MovieCodecLibrary::require();
        MovieProbe probe;
        const MovieCodec::Result probed = codec.probe(path, probe);
        QCOMPARE(probed.outcome, MovieCodec::Outcome::failed);
        QVERIFY(!probed.message.empty());
        QVERIFY(!codec.firstFrame(path, 100).has_value());
        const QString output = folder.filePath(QStringLiteral("out.mp4"));
        QCOMPARE(codec.transcode(path, output, TranscodePlan(), nullptr, {}).outcome, MovieCodec::Outcome::failed);
        QVERIFY(!QFileInfo::exists(output));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(MovieCodecLibraryTest)

#include "tst_movie_codec_library.moc"
