/*
 * Renders the comment sheet and the sticker picker in fixed states by seeding a test platform and
 * handing ready view models to QML. The registrations are built during static initialisation,
 * while their lambdas run later with a RenderContext. A sheet picture runs signIn, then the
 * document writes, then the opening of the feed and its comments, and sheetWith finally packs the
 * properties for the view. Picker pictures need only signIn and a picker. Failures and slow
 * answers are set up after sign-in and before the action that should meet them.
 */
#include "../ScreenRegistry.h"
#include "FeedFixture.h"

#include "FeedScreenState.h"
#include "localserver/LocalCommentFunctions.h"
#include "localserver/LocalGifService.h"
#include "picker/CommentStickerPicker.h"
#include "sheet/CommentsSheet.h"
#include "stickers/StickerHosts.h"
#include "stickers/StickerLibraryRepository.h"

#include "data/localserver/LocalFeedFunctions.h"
#include "localserver/LocalModerationFunctions.h"
#include "session/AuthViewModel.h"
#include "state/FeedViewModel.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "core/Clock.h"
#include "testing/InMemorySettings.h"
#include "../FixtureWait.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <qcorotimer.h>

namespace {
namespace SCREENS_FILE {

// Keep both addresses above the registrations: objects at namespace scope in one file are
// initialised in the order of their definition, and the registrations read these while being
// constructed.
const QUrl sheetView(QStringLiteral("qrc:/qt/qml/Quillmere/Comments/qml/CommentsSheetView.qml"));
const QUrl pickerPanel(QStringLiteral("qrc:/qt/qml/Quillmere/Comments/qml/CommentStickerPickerPanel.qml"));

// Waits for the write before returning, so a screen created afterwards finds the document in
// place.
void store(TestPlatform &platform, const QString &path, const QVariantMap &data)
{
    awaitFixture(platform.database->set(DocumentPath::parse(path), data));
}

// Builds the fields of a comment document but doesn't store it; the caller picks the path. Replies
// and stickers add their own fields through `extra`.
QVariantMap comment(const QString &author, const QString &username, qint64 at, const QString &text,
                    QVariantMap extra = {})
{
    // The parent is fixed to p1, so the result fits only documents below posts/p1.
    QVariantMap data{{QStringLiteral("parentId"), QStringLiteral("p1")},
                     {QStringLiteral("authorUid"), author},
                     {QStringLiteral("authorUsername"), username},
                     {QStringLiteral("authorIsVerified"), false},
                     {QStringLiteral("text"), text},
                     {QStringLiteral("createdAtEpochMillis"), at},
                     {QStringLiteral("heartedByAuthor"), false}};
    // Runs after the defaults are set, and insert replaces an existing key, so an entry in `extra`
    // wins over the default of the same name.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        data.insert(it.key(), it.value());
    return data;
}

// Lena signed in, the feed's, moderation's and comments' functions answering and the GIF service
// on the loopback interface (owned by the platform's shared objects, so it lives as long as the
// picture takes). Returns her uid.
QString signIn(RenderContext &context)
{
    TestPlatform &platform = context.platform;
    // Signed in first: the session object that the service hangs on reads the account when made.
    const QString uid = feedfixture::signIn(platform);
    auto *gifs = new LocalGifService(platform.storage, &Platform::current().shared<AuthViewModel>());
    // The origin is known only once the service listens, so the setting is written after a
    // successful start and stays untouched otherwise.
    if (gifs->start())
        platform.settings->setValue(StickerHosts::localOriginKey, gifs->origin().toString());
    // Needs `gifs` to exist already, since the comment functions receive the pointer; it is passed
    // even when start() returned false.
    registerLocalCommentFunctions(*platform.functions, *platform.database, *platform.clock, *platform.storage, gifs);
    return uid;
}

// A post with a thread: a question and Lena's reply, a comment she reported, a built-in sticker
// and a sticker of the GIF service. Returns the feed screen's state with the sheet's item open.
FeedScreenState *openThread(RenderContext &context, bool withComments = true)
{
    TestPlatform &platform = context.platform;
    // Comes first because the uid goes into the documents below: it makes c2 Lena's own reply and
    // r1 her own report.
    const QString me = signIn(context);
    // Stored with or without comments, because the wait for a non-empty feed below depends on it.
    // The count of 5 matches c1 to c5.
    store(platform, QStringLiteral("posts/p1"),
          {{QStringLiteral("authorUid"), QStringLiteral("mara")},
           {QStringLiteral("authorUsername"), QStringLiteral("mara_rides")},
           {QStringLiteral("type"), QStringLiteral("TEXT")},
           {QStringLiteral("text"), QStringLiteral("Erste Ausfahrt mit dem neuen Roller!")},
           {QStringLiteral("createdAtEpochMillis"), qint64(1'000)},
           {QStringLiteral("commentCount"), qint64(5)}});
    if (withComments) {
        // The times rise from 10 to 50 across the five comments, so no two share a creation time
        // and their order is unambiguous.
        store(platform, QStringLiteral("posts/p1/comments/c1"),
              comment(QStringLiteral("jo"), QStringLiteral("jo_schrauber"), 10,
                      QStringLiteral("Starke Tour! Wie weit kommst du mit einer Akkuladung?")));
        // parentCommentId ties this reply to c1, and replyToUsername repeats the username stored
        // in c1; change them together.
        store(platform, QStringLiteral("posts/p1/comments/c2"),
              comment(me, QStringLiteral("lena"), 20, QStringLiteral("Knapp 60 km, wenn es flach bleibt."),
                      {{QStringLiteral("parentCommentId"), QStringLiteral("c1")},
                       {QStringLiteral("replyToUsername"), QStringLiteral("jo_schrauber")}}));
        // An ordinary comment by itself; only the report r1 below singles it out, through its id.
        store(platform, QStringLiteral("posts/p1/comments/c3"),
              comment(QStringLiteral("troll"), QStringLiteral("troll"), 30, QStringLiteral("Unangemessen")));
        // A sticker comment carries its id twice, in stickerId and after the "qm-sticker:" prefix
        // of the text. Both have to name the same sticker, here ride-on.
        store(platform, QStringLiteral("posts/p1/comments/c4"),
              comment(QStringLiteral("ben"), QStringLiteral("ben_e_bike"), 40, QStringLiteral("qm-sticker:ride-on"),
                      {{QStringLiteral("stickerId"), QStringLiteral("ride-on")}}));
        store(platform, QStringLiteral("posts/p1/comments/c5"),
              comment(QStringLiteral("mara"), QStringLiteral("mara_rides"), 50, QStringLiteral("qm-sticker:giphy_qmride2"),
                      {{QStringLiteral("stickerId"), QStringLiteral("giphy_qmride2")}}));
        // The report refers to its target by plain ids, so targetId must stay c3 and parentId p1
        // if those documents are renamed.
        store(platform, QStringLiteral("contentReports/r1"),
              {{QStringLiteral("reporterUid"), me},
               {QStringLiteral("status"), QStringLiteral("OPEN")},
               {QStringLiteral("targetType"), QStringLiteral("comment")},
               {QStringLiteral("targetId"), QStringLiteral("c3")},
               {QStringLiteral("parentId"), QStringLiteral("p1")},
               {QStringLiteral("parentCollection"), QStringLiteral("posts")}});
    }
    // Created after the writes, so its first load already sees the post and the thread.
    auto *screen = new FeedScreenState(&Platform::current().shared<AuthViewModel>());
    screen->appear();
    // The feed loads asynchronously; without this wait openComments could be asked for a post that
    // the feed doesn't hold yet.
    waitForFixture([&] { return !screen->feed()->items().isEmpty(); });
    screen->openComments(QStringLiteral("posts/p1"));
    // Both conditions matter: commentsLoading alone could be false before the sheet has opened,
    // which would end the wait too early.
    waitForFixture([&] { return screen->showsComments() && !screen->feed()->commentsLoading(); });
    return screen;
}

// An answer that comes after the picture was taken (real time: the test clock stands still while the
// renderer waits), so the composer is caught sending and nothing is left waiting at the end.
QCoro::Task<QVariant> answerLater()
{
    // The sleep suspends this coroutine without blocking the thread, so the event loop can go on
    // drawing the sheet meanwhile.
    co_await QCoro::sleepFor(std::chrono::milliseconds(1500));
    co_return QVariant();
}

// Connects the sheet to the screen's feed and returns both as view properties. Pictures that act
// on the sheet call it twice: first for the connection, dropping the map, and at the end for the
// map.
QVariantMap sheetWith(FeedScreenState *screen, CommentsSheet *sheet)
{
    sheet->setFeed(screen->feed());
    return {{QStringLiteral("screen"), QVariant::fromValue(screen)}, {QStringLiteral("sheet"), QVariant::fromValue(sheet)}};
}

const ScreenRegistration thread({
    QStringLiteral("comments-sheet"),
    sheetView,
    [](RenderContext &context) {
        FeedScreenState *screen = openThread(context);
        auto *sheet = new CommentsSheet(screen);
        sheet->setLarge(true);
        return sheetWith(screen, sheet);
    },
});

const ScreenRegistration empty({
    QStringLiteral("comments-sheet-empty"),
    sheetView,
    [](RenderContext &context) {
        // Passing false leaves out the comments and the report, but the post remains, so the sheet
        // opens on an empty thread.
        FeedScreenState *screen = openThread(context, false);
        return sheetWith(screen, new CommentsSheet(screen));
    },
});

// A sticker reply under way: the server takes its time.
const ScreenRegistration sending({
    QStringLiteral("comments-composer-sending"),
    sheetView,
    [](RenderContext &context) {
        FeedScreenState *screen = openThread(context);
        // Set after openThread, which registers the comment functions, so this handler is the last
        // one given for its name.
        context.platform.functions->setHandler(
            QStringLiteral("sendCommentSticker"), LocalFunctions::Handler([](QVariantMap, CallContext) {
                return answerLater();
            }));
        auto *sheet = new CommentsSheet(screen);
        sheetWith(screen, sheet);
        // The reply target and the draft are set before the sticker is picked, because picking
        // starts the sending that the picture shows.
        sheet->answer(QStringLiteral("c1"));
        sheet->setDraft(QStringLiteral("Bis Sonntag!"));
        sheet->pickSticker(QStringLiteral("crew"), QStringLiteral("RIDE CREW"));
        // Returns without waiting for isSending to turn false, since the unfinished sending is the
        // state to be drawn.
        return sheetWith(screen, sheet);
    },
});

// A sticker that could not be sent, with retry and cancel.
const ScreenRegistration failed({
    QStringLiteral("comments-composer-failed"),
    sheetView,
    [](RenderContext &context) {
        FeedScreenState *screen = openThread(context);
        auto *sheet = new CommentsSheet(screen);
        sheetWith(screen, sheet);
        // Armed only after the thread has loaded; earlier, a function call made while opening the
        // screen could use up the single failure.
        context.platform.functions->failNext(BackendCode::ResourceExhausted);
        sheet->setDraft(QStringLiteral("Bis Sonntag!"));
        sheet->pickSticker(QStringLiteral("crew"), QStringLiteral("RIDE CREW"));
        // The failure arrives asynchronously, so the picture waits until sending has ended and the
        // sheet can show the outcome.
        waitForFixture([&] { return !sheet->isSending(); });
        return sheetWith(screen, sheet);
    },
});

// The picker alone: trending stickers of the GIF service.
const ScreenRegistration trending({
    QStringLiteral("comments-sticker-picker"),
    pickerPanel,
    [](RenderContext &context) {
        // The uid isn't needed here, but the call also starts the GIF service and registers the
        // functions, so it must precede the picker.
        signIn(context);
        return QVariantMap{{QStringLiteral("picker"),
                            QVariant::fromValue(new CommentStickerPicker(&Platform::current().shared<AuthViewModel>()))}};
    },
    QSize(390, 420),
});

// Draws a filled circle in the given HSV hue (0 to 359) on a transparent square and returns it as
// PNG bytes.
QByteArray ownPicture(int hue)
{
    QImage image(256, 256, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, so the area outside the circle would hold garbage
    // without this fill.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor::fromHsv(hue, 200, 230));
    painter.setPen(Qt::NoPen);
    // The circle spans 16 to 240 of 256 pixels, leaving a transparent margin of 16 on each side.
    painter.drawEllipse(QRect(16, 16, 224, 224));
    // Ends painting before the image is saved, so the painter no longer holds it.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to derive it from.
    image.save(&buffer, "PNG");
    return png;
}

// The rider's own stickers, one list of two.
const ScreenRegistration own({
    QStringLiteral("comments-sticker-picker-own"),
    pickerPanel,
    [](RenderContext &context) {
        signIn(context);
        // Two hues give two different pictures, and each creation is awaited before the next one
        // and before the picker exists.
        for (const int hue : {20, 200})
            awaitFixture(StickerLibraryRepository::shared().create(ownPicture(hue)));
        auto *picker = new CommentStickerPicker(&Platform::current().shared<AuthViewModel>());
        picker->setOwn(true);
        return QVariantMap{{QStringLiteral("picker"), QVariant::fromValue(picker)}};
    },
    QSize(390, 420),
});

// No own stickers yet.
const ScreenRegistration ownEmpty({
    QStringLiteral("comments-sticker-picker-empty"),
    pickerPanel,
    [](RenderContext &context) {
        signIn(context);
        auto *picker = new CommentStickerPicker(&Platform::current().shared<AuthViewModel>());
        // Switches to the own stickers without creating any first, unlike the picture above.
        picker->setOwn(true);
        return QVariantMap{{QStringLiteral("picker"), QVariant::fromValue(picker)}};
    },
    QSize(390, 420),
});

// The GIF service refuses: the key is not handed out.
const ScreenRegistration failure({
    QStringLiteral("comments-sticker-picker-error"),
    pickerPanel,
    [](RenderContext &context) {
        signIn(context);
        // Arms five failures instead of one, after sign-in and before the picker is constructed,
        // so that its requests meet them.
        context.platform.functions->failNext(BackendCode::ResourceExhausted, 5);
        return QVariantMap{{QStringLiteral("picker"),
                            QVariant::fromValue(new CommentStickerPicker(&Platform::current().shared<AuthViewModel>()))}};
    },
    QSize(390, 420),
});

} // namespace SCREENS_FILE
} // namespace
