// The group chat's screens in QML where their behaviour matters: the bar below the messages, the
// draft's cut and send, scrolling to the newest message, the report wrapper's key, leaving, and the
// new-group screen's name limit, contacts and creation.
#include "ChatFixtures.h"
#include "TestRunner.h"

#include "repository/ChatGroupRepository.h"
#include "repository/ChatRepository.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "reports/ReportVisibility.h"
#include "testing/TestClock.h"
#include "text/Graphemes.h"

#include "QmlScreen.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace chatfixtures;

namespace {

// File names are appended straight to this prefix, so the trailing slash has to stay.
const QString groupScreens = QStringLiteral("qrc:/qt/qml/Quillmere/Chat/groups/qml/");

// Shown means visible up to the window: an item inside a hidden parent is not shown.
bool isShown(QQuickItem *item)
{
    // A null item counts as not shown. A negated check therefore also passes for an item the
    // screen never created.
    return item && item->isVisible();
}

} // namespace

// Qt Test runs each private slot between init() and cleanup(), so no test sees another's riders,
// groups or screen. Tests write their data through the repository or directly into p's database,
// open a QML file with show(), then find items by name, invoke their signals and read back
// properties or stored documents. Who is signed in is shared state: uid() and switchTo() change
// it, and the screen acts for that rider, so the last switch before show() decides whose view is
// tested.
class GroupScreensQmlTest : public QObject
{
    Q_OBJECT

    TestPlatform p;
    // Holds the screen under test; named() and viewModel() look into its root, so both need a
    // successful show() first.
    qmlscreen::Screen screen;

    // Tests wrap the call in QVERIFY, so a screen that does not load ends the test before its root
    // is used.
    QQuickItem *show(const QString &file, const QVariantMap &properties = {})
    {
        return screen.showFile(QUrl(groupScreens + file), properties);
    }

    // The first item of the screen named `name`, shown or not.
    QQuickItem *named(const QString &name) const { return qmlscreen::findItem(screen.root(), name); }

    // The root's "model" property is read by name. The result is null if that property holds no
    // QObject.
    QObject *viewModel() { return screen.root()->property("model").value<QObject *>(); }

    // A group of Ana (signed in) with Ben invited; Ben has accepted when `benJoins`.
    QString anasGroup(bool benJoins)
    {
        // Ben has to exist before his uid can be read, and reading it signs him in. Ana is
        // therefore switched in again before createGroup. With or without `benJoins`, Ana is the
        // one signed in on return.
        addChatRider(p, "ben");
        addChatRider(p, "ana");
        const QString ben = uid("ben");
        switchTo(p, "ana");
        const QString groupId = awaitTask(ChatGroupRepository().createGroup(QStringLiteral("Sonntagsrunde"), {ben}));
        if (benJoins) {
            switchTo(p, "ben");
            awaitTask(ChatGroupRepository().accept(groupId));
            switchTo(p, "ana");
        }
        return groupId;
    }

    // Signs `name` in and returns the uid.
    QString uid(const QString &name)
    {
        // The named rider stays signed in afterwards. Callers that need someone else on screen
        // must switch back.
        switchTo(p, name);
        return ChatRepository::signedInUid();
    }

    // A message stored by the backend itself, so that the rider on screen stays signed in.
    void storeMessage(const QString &groupId, const QString &id, const QString &senderUid, const QString &text)
    {
        // Moving the clock before each write gives messages stored one after another rising
        // timestamps, a second or more apart.
        p.clock->advance(1000);
        awaitTask(p.database->set(DocumentPath::parse("groups/" + groupId + "/messages/" + id),
                                  {{"senderUid", senderUid}, {"text", text}, {"createdAtEpochMillis", p.clock->nowMs()}}));
    }

private Q_SLOTS:
    void init()
    {
        // The platform comes first, because the language and the chat backend are both set on it.
        p = TestPlatform::install();
        p.setLanguage("de");
        installChatBackend(p);
    }

    void cleanup()
    {
        // The screen goes before the platform, so that no QML object outlives the services it was
        // opened on. Qt Test calls this after a failed test too.
        screen.close();
        Platform::uninstall();
    }

    void anInvitedRiderAnswersBelowTheMessagesAndStays()
    {
        // Ben is only invited here, and Ana is signed in on return, hence the switch before the
        // screen opens.
        const QString groupId = anasGroup(false);
        switchTo(p, "ben");
        QVERIFY(show("GroupChatView.qml", {{"groupId", groupId}}));
        // The signal is looked up by name at run time. The spy has to exist before the tap, or an
        // early close would go uncounted.
        QSignalSpy closed(screen.root(), SIGNAL(closeRequested()));
        // The bar appears once the group has loaded, so this check polls. The plain checks after
        // it rely on that state being reached.
        QTRY_VERIFY(isShown(named("invitationBar")));
        QVERIFY(!isShown(named("composer")));
        QVERIFY(isShown(named("leaveButton")));
        // Ben may not read the messages before he joins: the list stays empty.
        QTRY_VERIFY(isShown(named("groupEmpty")));

        // The button is searched inside the bar and its "action" invoked by name, which stands in
        // for a tap without needing coordinates.
        QMetaObject::invokeMethod(qmlscreen::findItem(named("invitationBar"), "acceptButton"), "action");
        QTRY_VERIFY(isShown(named("composer")));
        QVERIFY(!isShown(named("invitationBar")));
        QCOMPARE(closed.count(), 0);
        // Now a member, Ben reads what is written.
        storeMessage(groupId, QStringLiteral("m1"), ChatRepository::signedInUid(), QStringLiteral("Da bin ich"));
        QTRY_VERIFY(isShown(named("messageList")));
    }

    // Ana blocked Ben after inviting him: his tap on "accept" is refused, the screen says why and
    // keeps the invitation's bar.
    void aRiderBlockedAfterTheInvitationIsToldWhyAndStaysOutside()
    {
        const QString groupId = anasGroup(false);
        // The order of these two calls matters: the second leaves Ben signed in, and the screen
        // below must be his.
        const QString ana = uid("ana");
        const QString ben = uid("ben");
        // The document's id puts the blocking rider first, then the blocked one. It is written
        // straight to the database, so Ana need not be signed in for it.
        awaitTask(p.database->set(DocumentPath("blockedUsers", ana + "_" + ben),
                                  {{"currentUserId", ana}, {"blockedUserId", ben}, {"createdAtEpochMillis", qint64(1)}}));
        QVERIFY(show("GroupChatView.qml", {{"groupId", groupId}}));
        QTRY_VERIFY(isShown(named("invitationBar")));

        QMetaObject::invokeMethod(qmlscreen::findItem(named("invitationBar"), "acceptButton"), "action");
        QTRY_VERIFY(isShown(named("toast")));
        // The wording is read from the toast's first child item, so putting another child before
        // it would break this check.
        QCOMPARE(named("toast")->childItems().first()->property("text").toString(),
                 QStringLiteral("Du konntest der Gruppe nicht beitreten. Möglicherweise hat dich jemand aus der Gruppe "
                                "blockiert."));
        QVERIFY(isShown(named("invitationBar")));
        QVERIFY(!isShown(named("composer")));
        // The stored group is checked as well, because a screen that looks right could still hide
        // a membership that was written.
        QVERIFY(!documentAt(p, "groups/" + groupId).value("members").toStringList().contains(ben));
    }

    void theDraftIsCutAt2000CharactersAndClearedOnlyWhenStored()
    {
        const QString groupId = anasGroup(true);
        QVERIFY(show("GroupChatView.qml", {{"groupId", groupId}}));
        QTRY_VERIFY(isShown(named("composer")));
        QQuickItem *field = named("composerField");
        // The composer's parent is the item that carries canSend and the signals sendRequested and
        // liveShared, so the test talks to it rather than to the composer.
        QQuickItem *bar = named("composer")->parentItem();
        QVERIFY(field && bar);

        // Emoji and accented letters count as one character each.
        const QString pasted = QStringLiteral("🛵e\u0301a").repeated(834);
        field->setProperty("text", pasted);
        const QString kept = field->property("text").toString();
        // Each repeat holds three characters in five UTF-16 units, so 834 repeats make 2502
        // characters. The 2000 kept are 666 whole repeats (1998) plus the scooter and the accented
        // e, which is 3334 units. A limit counted in units would cut far earlier.
        QCOMPARE(Graphemes::count(kept), 2000);
        // Only the end may be dropped; the start of the pasted text stays as it was.
        QVERIFY(pasted.startsWith(kept));

        // Spaces and line breaks alone are not a message.
        field->setProperty("text", QStringLiteral(" \n  \n"));
        QVERIFY(!bar->property("canSend").toBool());

        // A failed send keeps the draft; a stored one empties the field, and the text is stored trimmed.
        field->setProperty("text", QStringLiteral("  Bin dabei \n"));
        QVERIFY(bar->property("canSend").toBool());
        // Signing out makes the next send fail. Waiting for the error first ensures that the draft
        // is compared after the failure has been handled, not while the send is still running.
        p.auth->signOut();
        QMetaObject::invokeMethod(bar, "sendRequested", Q_ARG(QString, field->property("text").toString()));
        QTRY_COMPARE(viewModel()->property("errorToast").toString(), QStringLiteral("Nicht angemeldet."));
        QCOMPARE(field->property("text").toString(), QStringLiteral("  Bin dabei \n"));

        switchTo(p, "ana");
        // The untrimmed draft is sent again as it stands in the field, so the trimmed text found
        // in the group below shows that trimming happens after the field.
        QMetaObject::invokeMethod(bar, "sendRequested", Q_ARG(QString, field->property("text").toString()));
        QTRY_COMPARE(field->property("text").toString(), QString());
        QTRY_COMPARE(documentAt(p, "groups/" + groupId).value("lastMessageText").toString(), QStringLiteral("Bin dabei"));

        // A live share started from the composer is announced to the group; the draft stays.
        field->setProperty("text", QStringLiteral("Noch offen"));
        p.clock->advance(1000);
        // The end of the share is passed as a double in epoch milliseconds: 15 * 60,000 is 900,000
        // ms, a quarter of an hour from now.
        QMetaObject::invokeMethod(bar, "liveShared", Q_ARG(double, double(p.clock->nowMs() + 15 * 60'000)));
        // Only the start is compared, since what follows it depends on the clock.
        QTRY_VERIFY(documentAt(p, "groups/" + groupId).value("lastMessageText").toString().startsWith(
            QStringLiteral("📍 Ich teile meinen Live-Standort bis ")));
        QCOMPARE(field->property("text").toString(), QStringLiteral("Noch offen"));
    }

    // Past five lines the field scrolls and keeps the cursor in sight, while typing and after
    // Ctrl+Home and Ctrl+End.
    void theComposerFollowsTheCursor()
    {
        const QString groupId = anasGroup(true);
        QVERIFY(show("GroupChatView.qml", {{"groupId", groupId}}));
        QTRY_VERIFY(isShown(named("composer")));
        QQuickItem *field = named("composerField");
        QVERIFY(field);
        // The helper returns an empty string when the cursor stayed in sight, otherwise a
        // description that QVERIFY2 prints as the reason.
        const QString wrong = qmlscreen::typedCursorOutOfSight(field, 9);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    void newMessagesScrollToTheNewestAndNothingElseMovesTheList()
    {
        const QString groupId = anasGroup(true);
        // Reading Ben's uid signs him in, so Ana has to be switched back before her screen opens.
        const QString ben = uid("ben");
        switchTo(p, "ana");
        // Ids are padded to two digits, m00 to m39, so they sort as text in the order of their
        // numbers. Forty messages are meant to overfill the list; the check after the jump to the
        // top would fail if they all fitted.
        for (int i = 0; i < 40; ++i)
            storeMessage(groupId, QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0')), ben, QStringLiteral("Nachricht %1").arg(i));
        QVERIFY(show("GroupChatView.qml", {{"groupId", groupId}}));
        QQuickItem *list = named("messageList");
        QTRY_VERIFY(isShown(list));
        QTRY_VERIFY(list->property("atYEnd").toBool());

        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        QVERIFY(!list->property("atYEnd").toBool());
        // The position after the jump is the reference for the check that an edit does not scroll.
        const double top = list->property("contentY").toDouble();

        // A changed text keeps the count: the list stays where the rider put it.
        awaitTask(p.database->update(DocumentPath::parse("groups/" + groupId + "/messages/m05"), {{"text", "Korrigiert"}}));
        settle();
        // Nothing is supposed to happen here, so there is no condition to poll for. The pause
        // gives an unwanted scroll time to show up before the position is compared.
        QTest::qWait(300);
        QCOMPARE(list->property("contentY").toDouble(), top);

        // The count goes from 40 to 41, and the list moves to the end although it stood at the
        // top.
        storeMessage(groupId, QStringLiteral("m40"), ben, QStringLiteral("Neu"));
        QTRY_VERIFY(list->property("atYEnd").toBool());
    }

    void aReportedMessageCollapsesUnderTheGroupsKey()
    {
        const QString groupId = anasGroup(true);
        const QString ben = uid("ben");
        switchTo(p, "ana");
        storeMessage(groupId, QStringLiteral("m1"), ben, QStringLiteral("Komm vorbei"));
        QVERIFY(show("GroupChatView.qml", {{"groupId", groupId}}));
        // The key is the message's full document path, so an m1 in another group has a different
        // key.
        const QString key = "groups/" + groupId + "/messages/m1";
        // The wrapper is looked up afresh on each call, because a list may rebuild its items when
        // the model changes and a kept pointer could then dangle.
        const auto wrapper = [&] {
            return qmlscreen::findItem(screen.root(), [&key](QQuickItem *item) { return item->property("key").toString() == key; });
        };
        QTRY_VERIFY(wrapper());
        QVERIFY(!wrapper()->property("reported").toBool());
        // The sender's name stands above another member's message.
        QQuickItem *sender = named("senderLabel");
        QVERIFY(isShown(sender));
        QCOMPARE(sender->property("username").toString(), QStringLiteral("ben"));

        // Only the message id is passed; the group's part of the key has to come from the view
        // model.
        QMetaObject::invokeMethod(viewModel(), "reportMessage", Q_ARG(QString, QStringLiteral("m1")));
        QTRY_VERIFY(wrapper()->property("reported").toBool());
        // The report must reach the shared record under the same key the wrapper carries, not just
        // change this one item.
        QVERIFY(ReportVisibility::shared().contains(key));
    }

    void leavingAsksFirstAndThenClosesTheScreen()
    {
        const QString groupId = anasGroup(false);
        switchTo(p, "ben");
        const QString ben = ChatRepository::signedInUid();
        QVERIFY(show("GroupChatView.qml", {{"groupId", groupId}}));
        QSignalSpy closed(screen.root(), SIGNAL(closeRequested()));
        QQuickItem *confirm = named("leaveConfirm");
        QVERIFY(!isShown(confirm));
        // The dialog is opened through the root's property instead of a tap on the leave button.
        screen.root()->setProperty("showLeaveConfirm", true);
        QVERIFY(isShown(confirm));

        // "Abbrechen" changes nothing.
        QMetaObject::invokeMethod(confirm, "dismissed");
        QVERIFY(!isShown(confirm));
        QCOMPARE(closed.count(), 0);

        // Dismissing has hidden the dialog, so it is opened a second time before confirming.
        screen.root()->setProperty("showLeaveConfirm", true);
        QMetaObject::invokeMethod(confirm, "confirmed");
        QTRY_COMPARE(closed.count(), 1);
        // Ben never accepted, so leaving has to take him out of "invited" rather than "members".
        QVERIFY(!documentAt(p, "groups/" + groupId).value("invited").toStringList().contains(ben));
    }

    void theNewGroupScreenKeepsSixtyCharactersAndOpensTheCreatedGroup()
    {
        const QString ben = addChatRider(p, "ben");
        const QString ana = addChatRider(p, "ana");
        // The id joins both uids with an underscore, and section() takes them apart again: "a_b"
        // gives "a" and "b". The participants are thus stored in the id's own order.
        const QString id = Conversation::idFor(ana, ben);
        awaitTask(p.database->set(DocumentPath("conversations", id),
                                  {{"participants", QVariantList{id.section('_', 0, 0), id.section('_', 1, 1)}},
                                   {"status", "accepted"},
                                   {"participantInfo", QVariantMap{{ben, ChatParticipant{ben, "ben", std::nullopt, false}.asFirestoreData()}}}}));
        QVERIFY(show("NewGroupView.qml"));
        QSignalSpy opened(screen.root(), SIGNAL(groupCreated(QString)));
        QQuickItem *name = named("nameField");
        QQuickItem *create = named("createButton");
        QTRY_VERIFY(isShown(named("contactList")));
        QVERIFY(!isShown(named("contactsEmpty")));
        // The button is enabled with an empty name and nobody chosen; having contacts is enough,
        // as the last test shows from the other side.
        QVERIFY(create->property("isEnabled").toBool());

        name->setProperty("text", QString(100, 'x'));
        QCOMPARE(name->property("text").toString(), QString(60, 'x'));
        // Each scooter takes two UTF-16 units, so the 60 kept are 120 units long. Counting units
        // would leave only 30.
        name->setProperty("text", QStringLiteral("🛵").repeated(61));
        QCOMPARE(name->property("text").toString(), QStringLiteral("🛵").repeated(60));

        // The choice is checked when the button is tapped, not before.
        name->setProperty("text", QStringLiteral("  Feierabendrunde "));
        QMetaObject::invokeMethod(create, "action");
        // A name is already set, so the missing choice is what the error has to be about.
        QTRY_COMPARE(viewModel()->property("error").toString(), QStringLiteral("Bitte mindestens eine Person auswählen."));
        // Ben is the only contact, so the first check mark found is his, and its parent item
        // carries "chosen".
        QQuickItem *check = named("checkMark");
        QVERIFY(check);
        QMetaObject::invokeMethod(viewModel(), "toggle", Q_ARG(QString, ben));
        QVERIFY(check->parentItem()->property("chosen").toBool());
        // The same tap as before now goes through, since one person is chosen.
        QMetaObject::invokeMethod(create, "action");
        QTRY_COMPARE(opened.count(), 1);
        // The signal's only argument is the new group's id, which leads to the stored document.
        // The name there has lost the spaces typed around it.
        const QString groupId = opened.constFirst().constFirst().toString();
        QCOMPARE(documentAt(p, "groups/" + groupId).value("name").toString(), QStringLiteral("Feierabendrunde"));
    }

    void withoutAcceptedChatsTheNewGroupScreenOffersNobody()
    {
        addChatRider(p, "ana");
        QVERIFY(show("NewGroupView.qml"));
        // No polling here: the empty state has to hold as soon as the screen is open.
        QVERIFY(isShown(named("contactsEmpty")));
        QVERIFY(!isShown(named("contactList")));
        QVERIFY(!named("createButton")->property("isEnabled").toBool());
        QQuickItem *name = named("nameField");
        // The name can still be typed although there is nobody to invite.
        name->setProperty("text", QStringLiteral("Crew"));
        QCOMPARE(name->property("text").toString(), QStringLiteral("Crew"));
    }
};

// The class with Q_OBJECT lives in this source file, so its generated moc code has to be included
// after it.
QUILLMERE_TEST_MAIN(GroupScreensQmlTest)
#include "GroupScreensQmlTest.moc"
