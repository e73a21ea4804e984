/*
 * Checks the composer's caption functions from tables: a data function fills the rows, and its
 * partner fetches the columns by name and makes one comparison. The tables treat video as the
 * strict kind, which needs a movie that is not loading and a title that is not blank, with at most
 * 80 characters and three hashtags. An image needs its picture but no words, and a text needs
 * words but has no title limit. The functions take all they need as arguments, so the tests share
 * no state and can run in any order.
 */
#include "TestRunner.h"

#include "ComposerKind.h"

#include <QTest>

// Lets a test column carry the enum, as addColumn and QFETCH work through Qt's metatypes.
Q_DECLARE_METATYPE(ComposerKind)

// The caption rules of the composer: hashtag counting, the 80-character video title, blank
// captions per kind, and what an edit does to an over-long title.
class CaptionRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hashtagsAreCountedAsNonOverlappingMatches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("three separate tags") << "Tour #a #b #c" << 3;
        // The second hash sign ends the first match and begins the next, so tags need no space
        // between them.
        QTest::newRow("tags written together count apart") << "#a#b" << 2;
        QTest::newRow("a lone hash sign is none") << "# und #" << 0;
        QTest::newRow("letters of any script, digits and underscores") << "#Straße_1" << 1;
        // The match is `#e`; `-bike` holds no further hash sign, so the count stays at one.
        QTest::newRow("a tag ends at punctuation") << "#e-bike" << 1;
        QTest::newRow("no tag") << "Ausfahrt am See" << 0;
    }
    void hashtagsAreCountedAsNonOverlappingMatches()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(CaptionRules::hashtagCount(text), count);
    }

    void publishingNeedsWhatTheKindNeeds_data()
    {
        QTest::addColumn<ComposerKind>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("hasVideo");
        QTest::addColumn<bool>("hasImage");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("canSubmit");
        const QString eighty(80, u'x');
        // "é" written as e and a combining accent: two code points, one character.
        const QString eightyComposed = QString(79, u'x') + QStringLiteral("e\u0301");
        // The values after the caption follow the column order: movie, picture, loading, expected
        // answer.
        QTest::newRow("video with title and movie") << ComposerKind::video << "Ausfahrt" << true << false << false << true;
        QTest::newRow("video title of exactly 80 characters") << ComposerKind::video << eighty << true << false << false << true;
        // This title is 81 UTF-16 units long (79 + 2) but 80 characters, so a limit taken from
        // QString::size() would refuse it.
        QTest::newRow("video title of 80 characters, one of them composed")
            << ComposerKind::video << eightyComposed << true << false << false << true;
        QTest::newRow("video title of 81 characters") << ComposerKind::video << eighty + u'y' << true << false << false << false;
        QTest::newRow("video title with three hashtags") << ComposerKind::video << "#a #b #c" << true << false << false << true;
        QTest::newRow("video title with four hashtags") << ComposerKind::video << "#a #b #c #d" << true << false << false << false;
        // Four characters are well within the limit; the title is refused because it holds nothing
        // but white space.
        QTest::newRow("video title of blanks and line breaks") << ComposerKind::video << " \n\t " << true << false << false << false;
        QTest::newRow("video without a movie") << ComposerKind::video << "Ausfahrt" << false << false << false << false;
        // The movie is already there, yet loading alone blocks publishing.
        QTest::newRow("video while a movie loads") << ComposerKind::video << "Ausfahrt" << true << false << true << false;
        QTest::newRow("image without a description") << ComposerKind::image << "" << false << true << false << true;
        QTest::newRow("image of blanks only") << ComposerKind::image << "  \n" << false << true << false << true;
        QTest::newRow("image without a picture") << ComposerKind::image << "Schön" << false << false << false << false;
        QTest::newRow("text with words") << ComposerKind::text << "Hallo" << false << false << false << true;
        QTest::newRow("text of blanks only") << ComposerKind::text << " \n " << false << false << false << false;
        QTest::newRow("text longer than a video title") << ComposerKind::text << QString(300, u'z') << false << false << false << true;
    }
    void publishingNeedsWhatTheKindNeeds()
    {
        QFETCH(ComposerKind, kind);
        QFETCH(QString, caption);
        QFETCH(bool, hasVideo);
        QFETCH(bool, hasImage);
        QFETCH(bool, loading);
        QFETCH(bool, canSubmit);
        QCOMPARE(CaptionRules::canSubmit(kind, caption, hasVideo, hasImage, loading), canSubmit);
    }

    void anEditCutsOnlyAVideoTitle_data()
    {
        QTest::addColumn<ComposerKind>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        const QString eighty(80, u'x');
        QTest::newRow("an 81st character of a title goes") << ComposerKind::video << eighty + u'y' << eighty;
        // The 79 letters and the composed one make 80 characters, and the z is the 81st. Cutting
        // after 80 UTF-16 units would keep the e and drop its accent.
        QTest::newRow("a composed character is cut whole")
            << ComposerKind::video << QString(79, u'x') + QStringLiteral("e\u0301z") << QString(79, u'x') + QStringLiteral("e\u0301");
        QTest::newRow("a text post keeps everything") << ComposerKind::text << eighty + u'y' << eighty + u'y';
        QTest::newRow("an image description keeps everything") << ComposerKind::image << eighty + u'y' << eighty + u'y';
    }
    void anEditCutsOnlyAVideoTitle()
    {
        QFETCH(ComposerKind, kind);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(CaptionRules::afterEdit(kind, typed), kept);
    }

    void kindsParseOnlyTheirRawValues()
    {
        QCOMPARE(ComposerKinds::fromRawValue(QStringLiteral("Video")), ComposerKind::video);
        QCOMPARE(ComposerKinds::fromRawValue(QStringLiteral("Bild")), ComposerKind::image);
        QCOMPARE(ComposerKinds::fromRawValue(QStringLiteral("Text")), ComposerKind::text);
        // The match is exact: a different case, an English word for a kind and a null string each
        // give an empty result.
        QVERIFY(!ComposerKinds::fromRawValue(QStringLiteral("video")));
        QVERIFY(!ComposerKinds::fromRawValue(QStringLiteral("Image")));
        QVERIFY(!ComposerKinds::fromRawValue(QString()));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(CaptionRulesTest)
#include "tst_caption_rules.moc"
