/*
 * Checks the texts and folder steps that FileListing gives the file picker. Size texts are
 * compared row by row in a chosen language, then joined with a date into a row's second line; the
 * folder test uses a real temporary folder. A test platform is installed before each test and
 * taken away after it, and the language is set on it before a text is asked for.
 */
#include "TestRunner.h"

#include "pickers/FileListing.h"

#include "Platform.h"
#include "testing/TestPlatform.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// The second line of the file picker's rows and the folders it moves between.
class FileListingTest : public QObject
{
    Q_OBJECT

    TestPlatform p;

private Q_SLOTS:
    // Qt Test runs this before each data row too, so every row starts from a newly installed
    // platform.
    void init() { p = TestPlatform::install(); }

    void cleanup() { Platform::uninstall(); }

    void sizesReadInDecimalUnits_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");

        QTest::newRow("nothing is zero bytes") << "en" << qint64(0) << "0 B";
        QTest::newRow("below a kilobyte whole bytes") << "en" << qint64(999) << "999 B";
        QTest::newRow("a kilobyte is a thousand bytes") << "en" << qint64(1000) << "1 KB";
        QTest::newRow("below ten one place") << "en" << qint64(1500) << "1.5 KB";
        QTest::newRow("one place in German with a comma") << "de" << qint64(1500) << "1,5 KB";
        QTest::newRow("ten and above whole") << "en" << qint64(12'345) << "12 KB";
        // The choice between one place and none follows the rounded value: 9.96 rounds to 10.0,
        // which is no longer below ten, so the text is "10 KB" and not "10.0 KB".
        QTest::newRow("rounding up to ten drops the place") << "en" << qint64(9'960) << "10 KB";
        // 999.96 KB would round to 1000 KB, so the unit moves up after rounding and the text is "1
        // MB".
        QTest::newRow("rounding up to a thousand takes the next unit") << "en" << qint64(999'960) << "1 MB";
        QTest::newRow("megabytes") << "de" << qint64(4'260'000) << "4,3 MB";
        QTest::newRow("a long movie in gigabytes") << "en" << qint64(2'400'000'000) << "2.4 GB";
        // The number before the unit stays below a thousand here, so German needs no point between
        // groups of digits.
        QTest::newRow("no group separator") << "de" << qint64(999'000'000'000'000) << "999 TB";
        // A negative size stands for unknown and gives an empty text, unlike 0, which is a real
        // size.
        QTest::newRow("an unknown size says nothing") << "en" << qint64(-1) << "";
    }

    void sizesReadInDecimalUnits()
    {
        QFETCH(QString, language);
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        p.setLanguage(language);
        QCOMPARE(FileListing::sizeText(bytes), text);
    }

    void aRowsSecondLineIsInTheDevicesLanguage()
    {
        const QDateTime modified(QDate(2026, 12, 16), QTime(15, 40));
        FileListing listing;
        p.setLanguage(QStringLiteral("de"));
        QCOMPARE(listing.detail(1500, modified, false), QStringLiteral("1,5 KB · 16. Dez. 2026, 15:40"));
        // A folder's size says nothing about what it holds.
        QCOMPARE(listing.detail(4096, modified, true), QStringLiteral("16. Dez. 2026, 15:40"));
        // The same listing object must now answer in English, so a language kept from its first
        // use would fail here.
        p.setLanguage(QStringLiteral("en"));
        // The comparison ends at the minutes and leaves open what follows them, such as the mark
        // for the afternoon and the kind of space before it.
        QVERIFY2(listing.detail(1500, modified, false).startsWith(QStringLiteral("1.5 KB · Dec 16, 2026, 3:40")),
                 qPrintable(listing.detail(1500, modified, false)));
        // Without a date the size stands alone.
        QCOMPARE(listing.detail(1500, QDateTime(), false), QStringLiteral("1.5 KB"));
    }

    void foldersLeadUpToTheTop()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("inner")));
        FileListing listing;
        const QUrl inner = QUrl::fromLocalFile(folder.filePath(QStringLiteral("inner")));
        QCOMPARE(listing.parentFolder(inner), QUrl::fromLocalFile(folder.path()));
        // The root has no folder above it; an empty URL says so.
        QVERIFY(listing.parentFolder(QUrl::fromLocalFile(QDir::rootPath())).isEmpty());
        QVERIFY(listing.readable(inner));
        QVERIFY(!listing.readable(QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone")))));
        // An address that is no local file counts as not readable, just as a missing folder does.
        QVERIFY(!listing.readable(QUrl(QStringLiteral("https://example.com/folder"))));
        // With no folder asked for, the picker starts where the app was started.
        QCOMPARE(listing.startFolder(QUrl()), QUrl::fromLocalFile(QDir::currentPath()));
        // A folder that is asked for comes back unchanged.
        QCOMPARE(listing.startFolder(inner), inner);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(FileListingTest)
#include "FileListingTest.moc"
