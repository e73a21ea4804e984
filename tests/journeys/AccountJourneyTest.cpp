#include "JourneyTestCase.h"
#include "TestRunner.h"

#include "backend/DocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFileStorage.h"
#include "drafts/ComposerDraft.h"
#include "JourneyTask.h"
#include "backend/local/PasswordHash.h"
#include "imagecache/CachedAsyncImage.h"

#include <QQuickItem>

#include <algorithm>

// A newcomer's first visit: registration and the mail's link, a text post and a photo post, a like,
// a comment and a sticker under the post, the profile's bio, and the sign-out through its
// confirmation; back in, a caption left in the composer, and the account deleted through its
// confirmation, which takes the posts, their picture, the comment and the draft along.
class AccountJourneyTest : public JourneyTestCase
{
    Q_OBJECT

    // As many as the app stretches with: the registration takes its real time.
    int passwordIterations() const override { return PasswordHash::defaultIterations; }

private Q_SLOTS:
    void registerPostReactEditAndLeave()
    {
        JourneyApp &app = this->app();
        const QString email = QStringLiteral("newcomer@example.com");
        JOURNEY_STEP(app, app.start());

        // Registration, with the address confirmed by the mail's link.
        JOURNEY_STEP(app, app.tap(QStringLiteral("registerLink")));
        JOURNEY_STEP(app, app.type(QStringLiteral("registerView/usernameField"), QStringLiteral("Newcomer")));
        JOURNEY_STEP(app, app.waitUntil(
                              [&app] {
                                  QQuickItem *hint = app.find(QStringLiteral("usernameHint"));
                                  return hint && hint->property("text").toString().contains(QStringLiteral("verfügbar"));
                              },
                              QStringLiteral("the username is found available")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("chip_MOPED")));
        JOURNEY_STEP(app, app.type(QStringLiteral("registerView/emailField"), email));
        JOURNEY_STEP(app, app.type(QStringLiteral("registerView/passwordField"), QString::fromLatin1(JourneyApp::password)));
        JOURNEY_STEP(app, app.tap(QStringLiteral("registerView/submitButton")));
        // The window goes on while the password is stretched: the button shows it is busy, and a
        // second tap on it lands there, not on the screen that follows.
        JOURNEY_STEP(app, app.waitUntil(
                              [&app] {
                                  return app.find(QStringLiteral("registerView/submitButton/activity"))
                                      && !app.backend().auth->currentAccount();
                              },
                              QStringLiteral("the button is busy while the account is being made")));
        QQuickItem *submit = app.find(QStringLiteral("registerView/submitButton"));
        QVERIFY(submit);
        app.tapAt(submit->mapToScene(QPointF(submit->width() / 2, submit->height() / 2)).toPoint());
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("confirmedButton"), 60'000));
        JOURNEY_STEP(app, app.openMailLink(app.mailLink(email)));
        JOURNEY_STEP(app, app.tap(QStringLiteral("confirmedButton")));
        JOURNEY_STEP(app, app.acceptTerms());

        // A text post.
        JOURNEY_STEP(app, app.tap(QStringLiteral("createButton")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("composerPanel")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("kind_Text")));
        JOURNEY_STEP(app, app.type(QStringLiteral("captionField"), QStringLiteral("Erste Ausfahrt am See")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("publishButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("composerPanel")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("postsTab")));
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.findText(QStringLiteral("Erste Ausfahrt am See")); },
                                        QStringLiteral("the text post shows in the feed")));

        // A photo post: the picture comes from the file picker's test double, as chosen in the dialog.
        JOURNEY_STEP(app, app.tap(QStringLiteral("createButton")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("kind_Bild")));
        JOURNEY_STEP(app, app.choosePictureNext());
        JOURNEY_STEP(app, app.tap(QStringLiteral("pickerArea")));
        JOURNEY_STEP(app, app.waitUntil(
                              [&app] {
                                  QQuickItem *picked = app.find(QStringLiteral("pickedImage"));
                                  return picked && picked->property("status").toInt() == 1; // Image.Ready
                              },
                              QStringLiteral("the picked picture shows in the composer")));
        JOURNEY_STEP(app, app.type(QStringLiteral("captionField"), QStringLiteral("Der Roller im Abendlicht")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("publishButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("composerPanel"), 20'000));
        JOURNEY_STEP(app, app.waitUntil(
                              [&app] {
                                  // The post's card, which carries the post's text.
                                  QQuickItem *card = app.findText(QStringLiteral("Der Roller im Abendlicht"));
                                  const QList<QQuickItem *> pictures =
                                      card ? qmlscreen::visibleItems(card, QStringLiteral("picture")) : QList<QQuickItem *>();
                                  return std::any_of(pictures.begin(), pictures.end(), [](QQuickItem *picture) {
                                      const QList<QQuickItem *> shown = picture->childItems();
                                      return !shown.isEmpty()
                                          && shown.first()->property("phase").value<CachedAsyncImage::Phase>()
                                                 == CachedAsyncImage::Phase::Success;
                                  });
                              },
                              QStringLiteral("the photo post shows in the feed with its picture")));

        // A like, a comment and a sticker under the newest post.
        JOURNEY_STEP(app, app.tap(QStringLiteral("likeButton")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("commentButton")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("commentsPanel")));
        JOURNEY_STEP(app, app.type(QStringLiteral("commentInput"), QStringLiteral("Schoene Runde!")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("commentsPanel/sendButton")));
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.findText(QStringLiteral("Schoene Runde!")); },
                                        QStringLiteral("the comment shows under the post")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("stickerToggle")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("stickerCell")));
        // The sticker's card: a built-in one's title, a picture's attribution, or its placeholder.
        JOURNEY_STEP(app, app.waitUntil(
                              [&app] {
                                  return app.find(QStringLiteral("commentList/builtInTitle"))
                                      || app.find(QStringLiteral("commentList/attribution"))
                                      || app.find(QStringLiteral("commentList/unavailable"));
                              },
                              QStringLiteral("the sticker shows under the post")));
        // A tap on the feed above the sheet closes it.
        app.tapAt(QPoint(qmlscreen::phoneWidth / 2, 60));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("commentsPanel")));

        // The profile's bio.
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton5")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("bioChip")));
        JOURNEY_STEP(app, app.type(QStringLiteral("bioEditor"), QStringLiteral("Faehrt jeden Tag zur Arbeit")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("saveButton")));
        JOURNEY_STEP(app, app.waitUntil([&app] { return app.findText(QStringLiteral("Faehrt jeden Tag zur Arbeit")); },
                                        QStringLiteral("the profile shows the new bio")));

        // The sign-out, through its confirmation.
        JOURNEY_STEP(app, app.tap(QStringLiteral("menuButton")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("logoutRow")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("logoutConfirmation/confirm")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("signInButton")));

        // Back in: a caption left in the composer stays as a draft.
        JOURNEY_STEP(app, app.signIn(email));
        const QString uid = app.backend().auth->currentAccount()->uid;
        const QList<DocumentSnapshot> posts = awaitUnhindered(app.backend().database->getDocuments(
            Query(CollectionPath(QStringLiteral("posts"))).where(QStringLiteral("authorUid"), Query::Op::Equal, uid))).documents;
        QCOMPARE(posts.size(), 2);
        JOURNEY_STEP(app, app.tap(QStringLiteral("createButton")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("composerPanel")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("kind_Text")));
        JOURNEY_STEP(app, app.type(QStringLiteral("captionField"), QStringLiteral("Morgen zum Stausee")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("cancelButton")));
        JOURNEY_STEP(app, app.waitGone(QStringLiteral("composerPanel")));
        JOURNEY_STEP(app, app.waitUntil([&uid] { return ComposerDraft::caption(uid) == QStringLiteral("Morgen zum Stausee"); },
                                        QStringLiteral("the draft's caption is written")));

        // The deletion, through its confirmation: the rider is signed out, and nothing is left.
        JOURNEY_STEP(app, app.tap(QStringLiteral("tabButton5")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("menuButton")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("deleteRow")));
        JOURNEY_STEP(app, app.tap(QStringLiteral("deleteConfirmation/confirm")));
        JOURNEY_STEP(app, app.waitFor(QStringLiteral("signInButton")));
        QVERIFY(!app.backend().auth->account(uid));
        JOURNEY_STEP(app, app.waitUntil([&uid] { return ComposerDraft::caption(uid).isEmpty(); },
                                        QStringLiteral("the deleted account's draft is cleared")));
        for (const DocumentSnapshot &post : posts) {
            QVERIFY(!awaitUnhindered(app.backend().database->getDocument(post.path)).exists);
            QVERIFY(!app.backend().files->metadata(QStringLiteral("posts/%1/image.jpg").arg(post.id)));
            const QuerySnapshot comments = awaitUnhindered(app.backend().database->getDocuments(Query(post.path.collection(QStringLiteral("comments")))));
            QVERIFY(comments.isEmpty());
        }
    }
};

QUILLMERE_TEST_MAIN(AccountJourneyTest)
#include "AccountJourneyTest.moc"
