// The rules of the own profile tab that need no backend: which own videos the grid shows, the pin
// count, the username's 14 days and its editor's length, the bio draft's cut and trim, and the
// geometry and rendering of the avatar crop.
#include "TestRunner.h"

#include "bio/BioDraft.h"
#include "crop/AvatarCropGeometry.h"
#include "crop/AvatarCropState.h"
#include "own/OwnProfileContent.h"

#include "testing/TestPlatform.h"

#include <QSignalSpy>
#include <QTest>

namespace {

ShortVideo ownProfileVideo(const QString &id, const QString &author, const QString &status, qint64 createdAt)
{
    ShortVideo video;
    video.id = id;
    video.authorUid = author;
    video.processingStatus = status;
    video.createdAtEpochMillis = createdAt;
    return video;
}

// Joins id and status, as in u1:processing, so that one comparison shows the order, the chosen
// videos and which copy of a doubled id won.
QStringList shownVideos(const QList<ShortVideo> &videos)
{
    QStringList shown;
    for (const ShortVideo &video : videos)
        shown.append(video.id + QLatin1Char(':') + video.processingStatus);
    return shown;
}

// A photo whose left half is red and right half blue, `size` in pixels.
QImage twoColourPhoto(QSize size)
{
    QImage photo(size, QImage::Format_RGB32);
    photo.fill(Qt::red);
    for (int y = 0; y < size.height(); ++y) {
        // Integer division starts the blue half: at width 600 the columns 300 to 599 are blue, and
        // with an odd width the middle column is blue as well.
        for (int x = size.width() / 2; x < size.width(); ++x)
            photo.setPixel(x, y, qRgb(0, 0, 255));
    }
    return photo;
}

// Milliseconds in a day, 86,400,000. It is a qint64 so that 14 * day has the type of the qint64
// test column it is streamed into, which Qt Test checks when the row is built.
constexpr qint64 day = 24LL * 60 * 60 * 1000;

} // namespace

class OwnProfileRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { TestPlatform::install(); }

    // A loaded copy gives way to the upload of the same id only in the two unfinished states;
    // ready and failed stand. u1 comes before v1 in each row because it was created at 200, v1 at
    // 100.
    void ownVideosMergeUploads_data()
    {
        QTest::addColumn<QString>("loadedStatus");
        QTest::addColumn<QStringList>("shown");
        // "u1" is loaded with the status of the row and is also under upload ("processing").
        QTest::newRow("a loaded copy still uploading is shown as the upload")
            << QStringLiteral("uploading") << QStringList{QStringLiteral("u1:processing"), QStringLiteral("v1:ready")};
        QTest::newRow("a loaded copy still processing is shown as the upload")
            << QStringLiteral("processing") << QStringList{QStringLiteral("u1:processing"), QStringLiteral("v1:ready")};
        QTest::newRow("a finished loaded copy wins over the upload")
            << QStringLiteral("ready") << QStringList{QStringLiteral("u1:ready"), QStringLiteral("v1:ready")};
        QTest::newRow("a failed loaded copy wins over the upload")
            << QStringLiteral("failed") << QStringList{QStringLiteral("u1:failed"), QStringLiteral("v1:ready")};
    }

    void ownVideosMergeUploads()
    {
        QFETCH(QString, loadedStatus);
        QFETCH(QStringList, shown);
        const QList<ShortVideo> loaded{ownProfileVideo("v1", "me", "ready", 100), ownProfileVideo("u1", "me", loadedStatus, 200)};
        const QList<ShortVideo> uploads{ownProfileVideo("u1", "me", "processing", 200)};
        QCOMPARE(shownVideos(OwnProfileContent::ownVideos(loaded, uploads, "me")), shown);
    }

    void ownVideosKeepOnlyTheRidersUploadsNewestFirst()
    {
        // Creation times decide the order across both lists: 400, 300, 100, 50. The other rider's
        // upload at 500 would come first if it were not dropped by its author.
        const QList<ShortVideo> loaded{ownProfileVideo("v1", "me", "ready", 100), ownProfileVideo("v2", "me", "ready", 300)};
        const QList<ShortVideo> uploads{ownProfileVideo("new", "me", "uploading", 400),
                                        ownProfileVideo("old", "me", "preparing", 50),
                                        ownProfileVideo("theirs", "someoneElse", "uploading", 500)};
        QCOMPARE(shownVideos(OwnProfileContent::ownVideos(loaded, uploads, "me")),
                 (QStringList{"new:uploading", "v2:ready", "v1:ready", "old:preparing"}));
        // Signed out: nothing of the upload list.
        QCOMPARE(shownVideos(OwnProfileContent::ownVideos(loaded, uploads, QString())), (QStringList{"v2:ready", "v1:ready"}));
    }

    void pinsCountOverBothKinds()
    {
        // The same pinned video passed twice counts twice: two videos and one post make 3, and the
        // two unpinned entries add nothing.
        ShortVideo pinnedVideo = ownProfileVideo("v1", "me", "ready", 1);
        pinnedVideo.isSpotlight = true;
        Post pinnedPost;
        pinnedPost.isSpotlight = true;
        QCOMPARE(OwnProfileContent::pinnedCount({pinnedVideo, pinnedVideo, ownProfileVideo("v2", "me", "ready", 1)}, {pinnedPost, Post()}), 3);
    }

    void usernameMayChangeAfterFourteenDays_data()
    {
        QTest::addColumn<qint64>("changedAgo");
        QTest::addColumn<bool>("allowed");
        // The limit is 14 * 86,400,000 = 1,209,600,000 ms and belongs to the allowed side. A
        // negative age means a change time after now, which counts as too recent rather than as
        // never changed.
        QTest::newRow("13 days 23 hours ago: not yet") << (14 * day - 3'600'000) << false;
        QTest::newRow("one millisecond short of 14 days: not yet") << (14 * day - 1) << false;
        QTest::newRow("exactly 14 days ago: again") << 14 * day << true;
        QTest::newRow("15 days ago: again") << 15 * day << true;
        QTest::newRow("a change time in the future: not yet") << -day << false;
    }

    void usernameMayChangeAfterFourteenDays()
    {
        QFETCH(qint64, changedAgo);
        QFETCH(bool, allowed);
        const qint64 now = 1'760'000'000'000;
        QCOMPARE(OwnProfileContent::mayChangeUsername(now - changedAgo, now), allowed);
    }

    void usernameNeverChangedMayChange()
    {
        // With now at 5 a real change at 0 would be only 5 ms old and refused, so these pass only
        // if a missing, zero or negative time means never changed.
        QVERIFY(OwnProfileContent::mayChangeUsername(std::nullopt, 5));
        QVERIFY(OwnProfileContent::mayChangeUsername(0, 5));
        QVERIFY(OwnProfileContent::mayChangeUsername(-7, 5));
    }

    void usernameChangeDateIsFourteenDaysLaterInTheDeviceLanguage()
    {
        TestPlatform p = TestPlatform::install();
        // Changed on 1 March 2026 at noon UTC: again from 15 March.
        const qint64 changedAt = 1'772'366'400'000;
        p.setLanguage("de");
        // Noon UTC plus 14 days is noon on 15 March, so the date is the same in UTC and in time
        // zones less than twelve hours away from it.
        QCOMPARE(OwnProfileContent::usernameChangeDate(changedAt), QStringLiteral("15. März 2026"));
        p.setLanguage("en");
        QCOMPARE(OwnProfileContent::usernameChangeDate(changedAt), QStringLiteral("Mar 15, 2026"));
    }

    void usernameDraftLength_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<bool>("fits");
        QTest::newRow("2 characters") << "ab" << false;
        QTest::newRow("3 characters") << "abc" << true;
        // Outer white space is not counted: these seven code units have three characters left, and
        // six spaces have none.
        QTest::newRow("3 characters between spaces and a line break") << "  abc \n" << true;
        QTest::newRow("24 characters") << QString(24, QLatin1Char('a')) << true;
        QTest::newRow("25 characters") << QString(25, QLatin1Char('a')) << false;
        QTest::newRow("only spaces") << "      " << false;
    }

    void usernameDraftLength()
    {
        QFETCH(QString, draft);
        QFETCH(bool, fits);
        QCOMPARE(OwnProfileContent::usernameDraftFits(draft), fits);
    }

    void bioEditsAreCutToTheLimitInCharacters()
    {
        BioDraft draft;
        const QString emoji = QStringLiteral("🛵");
        // 150 emoji (two code units each) are 150 characters: kept whole.
        QCOMPARE(draft.edit(emoji.repeated(150)), emoji.repeated(150));
        QCOMPARE(draft.count(), 150);
        // One more character at the end disappears again.
        QCOMPARE(draft.edit(emoji.repeated(150) + QStringLiteral("x")), emoji.repeated(150));
        // A pasted 200 keeps the first 150; an accented letter typed as e + accent counts once.
        const QString accented = QStringLiteral("e\u0301");
        // 200 accented letters are 400 code units; the cut keeps 300, never half a letter, because
        // it counts whole user-visible characters.
        QCOMPARE(draft.edit(accented.repeated(200)), accented.repeated(150));
        QCOMPARE(draft.count(), 150);
        // Typed in the middle, a character pushes the last one out.
        draft.edit(QString(150, QLatin1Char('a')));
        QCOMPARE(draft.edit(QStringLiteral("b") + QString(150, QLatin1Char('a'))), QStringLiteral("b") + QString(149, QLatin1Char('a')));
    }

    void bioDraftFromTheCallerIsKeptUntilItsFirstEdit()
    {
        BioDraft draft;
        const QString long200(200, QLatin1Char('z'));
        // setText() takes 200 characters as they are, beyond the limit of 150 that edit()
        // enforces; adding one more then cuts 201 to 150.
        draft.setText(long200);
        QCOMPARE(draft.text(), long200);
        QCOMPARE(draft.edit(long200 + QStringLiteral("!")), QString(150, QLatin1Char('z')));
    }

    void bioIsSavedTrimmed()
    {
        BioDraft draft;
        draft.edit(QStringLiteral("  \tSimson \n"));
        QCOMPARE(draft.savedText(), QStringLiteral("Simson"));
        // Only savedText() trims. The draft keeps its white space, since trimming it on each edit
        // would swallow a space typed before the next word.
        QCOMPARE(draft.text(), QStringLiteral("  \tSimson \n"));
        draft.edit(QStringLiteral(" \n "));
        // Nothing but white space is saved as an empty text; the comparison does not tell a null
        // QString from an empty one.
        QCOMPARE(draft.savedText(), QString());
    }

    void cropSideNeverDropsBelowOnePoint()
    {
        // 358 is the width less 32, 308 the height less 192. For 20 × 100 both differences are
        // negative, so the lower bound of 1 applies.
        QCOMPARE(AvatarCropGeometry::cropSide(QSizeF(390, 844)), 358.0);
        QCOMPARE(AvatarCropGeometry::cropSide(QSizeF(800, 500)), 308.0);
        QCOMPARE(AvatarCropGeometry::cropSide(QSizeF(20, 100)), 1.0);
    }

    void cropShiftIsHeldToTheCoveredSquare_data()
    {
        QTest::addColumn<QSizeF>("photo");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("wanted");
        QTest::addColumn<QPointF>("held");
        const QSizeF landscape(4000, 3000);
        // Crop side 300: the landscape photo shows 400 × 300 at zoom 1, so 50 (a sixth) either way.
        QTest::newRow("landscape at zoom 1 moves a sixth sideways and not up or down")
            << landscape << 1.0 << QPointF(500, -80) << QPointF(50, 0);
        QTest::newRow("landscape at zoom 1 the other way") << landscape << 1.0 << QPointF(-51, 80) << QPointF(-50, 0);
        QTest::newRow("within the room nothing changes") << landscape << 1.0 << QPointF(20, 0) << QPointF(20, 0);
        QTest::newRow("a square photo at zoom 1 does not move") << QSizeF(500, 500) << 1.0 << QPointF(40, -40) << QPointF(0, 0);
        // At zoom 6 the photo shows 2400 × 1800, so (2400 - 300) / 2 = 1050 and (1800 - 300) / 2 =
        // 750 are the room each way.
        QTest::newRow("at zoom 6 the room is wide") << landscape << 6.0 << QPointF(5000, -5000) << QPointF(1050, -750);
        // Infinity is not held to the edge, which would be 150 up and down at zoom 2, but dropped
        // like NaN.
        QTest::newRow("an undefined shift counts as none") << landscape << 2.0 << QPointF(qQNaN(), qInf()) << QPointF(0, 0);
    }

    void cropShiftIsHeldToTheCoveredSquare()
    {
        QFETCH(QSizeF, photo);
        QFETCH(double, zoom);
        QFETCH(QPointF, wanted);
        QFETCH(QPointF, held);
        QCOMPARE(AvatarCropGeometry::clamped(wanted, photo, zoom, 300), held);
    }

    void pinchStopsAtTheZoomBoundsAndPullsTheShiftBack()
    {
        AvatarCropState crop(QImage(400, 300, QImage::Format_RGB32));
        // With side 300 a 400 × 300 photo shows one pixel per point at zoom 1, so the room is 50
        // and 0 as in the table above.
        crop.setCropSide(300);
        crop.pinch(10);
        QCOMPARE(crop.zoom(), 6.0);
        // The room at zoom 6 is 1050 by 750: 1000 fits sideways, while the other axis is held at
        // 750.
        crop.drag(QPointF(1000, 1000));
        QCOMPARE(crop.offset(), QPointF(1000, 750));
        // Ending both gestures commits zoom and shift; the next pinch factor then multiplies the
        // committed 6, and 6 * 0.01 = 0.06 is raised to 1.
        crop.endDrag();
        crop.endPinch();
        // Back below 1: the zoom stops at 1 and the shift shrinks to what still covers the square.
        crop.pinch(0.01);
        QCOMPARE(crop.zoom(), 1.0);
        QCOMPARE(crop.offset(), QPointF(50, 0));
        crop.endPinch();
        // A new drag starts from the committed shift.
        crop.drag(QPointF(-30, 0));
        QCOMPARE(crop.offset(), QPointF(20, 0));
    }

    // A wheel's notch zooms at once within the bounds; a drag after it has the zoomed room, and a
    // notch back pulls the shift in.
    void aWheelStepZoomsWithinTheBoundsAndKeepsTheShiftCovered()
    {
        AvatarCropState crop(QImage(400, 300, QImage::Format_RGB32));
        crop.setCropSide(300);
        QSignalSpy changed(&crop, &AvatarCropState::geometryChanged);
        // zoomBy() needs no closing call: the next step multiplies the 2 reached here, and 2 * 10
        // is cut to 6.
        crop.zoomBy(2);
        QCOMPARE(crop.zoom(), 2.0);
        QCOMPARE(changed.size(), 1);
        crop.zoomBy(10);
        QCOMPARE(crop.zoom(), 6.0);
        crop.drag(QPointF(1000, 0));
        QCOMPARE(crop.offset(), QPointF(1000, 0));
        crop.endDrag();
        // 6 * 0.001 is raised to 1, where the room is 50 again, so the committed 1000 shrinks to
        // 50.
        crop.zoomBy(0.001);
        QCOMPARE(crop.zoom(), 1.0);
        QCOMPARE(crop.offset(), QPointF(50, 0));
        crop.drag(QPointF(-30, 0));
        QCOMPARE(crop.offset(), QPointF(20, 0));
        // A pinch goes on from the wheel's zoom.
        crop.pinch(3);
        QCOMPARE(crop.zoom(), 3.0);
    }

    void doneWithoutGestureRendersTheCentredSquare()
    {
        // 600 × 300: the centred square is the middle 300 × 300, half red, half blue.
        AvatarCropState crop(twoColourPhoto(QSize(600, 300)));
        crop.fitTo(390, 844);
        const QImage square = crop.render();
        QCOMPARE(square.size(), QSize(800, 800));
        // Both sampled points lie in the middle of a half, away from the seam at column 400, where
        // scaling may mix the colours.
        QCOMPARE(QColor(square.pixel(200, 400)), QColor(Qt::red));
        QCOMPARE(QColor(square.pixel(600, 400)), QColor(Qt::blue));
        QCOMPARE(qAlpha(square.pixel(0, 0)), 255);
        QCOMPARE(qAlpha(square.pixel(799, 799)), 255);
    }

    void aShiftedCropRendersWhatTheSquareShows()
    {
        AvatarCropState crop(twoColourPhoto(QSize(600, 300)));
        crop.setCropSide(300);
        // All the way right: the square shows the photo's right third, all blue.
        crop.drag(QPointF(-1000, 0));
        // The shift is held at (600 - 300) / 2 = 150 to the left, so the square covers the photo's
        // columns 300 to 599.
        const QImage square = crop.render();
        QCOMPARE(QColor(square.pixel(10, 400)), QColor(Qt::blue));
        QCOMPARE(QColor(square.pixel(790, 400)), QColor(Qt::blue));
    }

    void aPhotoSmallerThanTheSquareStillGivesAFullAvatar()
    {
        AvatarCropState crop(twoColourPhoto(QSize(40, 20)));
        crop.fitTo(390, 844);
        const QImage square = crop.render();
        QCOMPARE(square.size(), QSize(800, 800));
        // The 20 × 20 centre is enlarged forty times; an uncovered edge would show as a corner
        // that is not opaque.
        for (const QPoint corner : {QPoint(0, 0), QPoint(799, 0), QPoint(0, 799), QPoint(799, 799)})
            QCOMPARE(qAlpha(square.pixel(corner)), 255);
    }
};

QUILLMERE_TEST_GUILESS_MAIN(OwnProfileRulesTest)
#include "OwnProfileRulesTest.moc"
