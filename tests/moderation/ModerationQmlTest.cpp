// The moderation screens in QML: the collapsing wrapper, the console's cards and buttons by report
// type and role, the search on returning to the console, and the report detail.
#include "console/AdminViewModel.h"
#include "reports/ReportVisibility.h"
#include "session/AuthRepository.h"
#include "session/AuthViewModel.h"
#include "TestRunner.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "device/Settings.h"
#include "testing/TaskProbe.h"
#include "testing/InMemorySettings.h"
#include "testing/TestPlatform.h"

#include "QmlScreen.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

namespace {

// Raw entry as the queue function answers it. The reporter is "anna" in each entry, which the
// expected card texts rely on.
QVariantMap reportEntry(const QString &id, const QString &type)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("targetType"), type},
            {QStringLiteral("reporterUsername"), QStringLiteral("anna")},
            {QStringLiteral("reason"), QStringLiteral("Spam")}};
}

} // namespace

class ModerationQmlTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform p;
    // Holds the QML shown by the current test. It is a member so that cleanup() can close it even
    // when a check has ended the test early.
    qmlscreen::Screen screen;

    // Signs in a verified rider with `role` and waits until the session publishes the record.
    void signIn(const QString &email, const QString &username, const QString &role)
    {
        // For an administrator, the address also goes into the list of administrator emails in the
        // settings. This happens before the account is created, so the list is in place when the
        // session first looks at the account.
        if (role == QStringLiteral("ADMIN"))
            p.settings->setValue(AuthRepository::adminEmailsSettingKey, QStringList{email});
        const QString uid = awaitTask(p.auth->createAccount(email, QStringLiteral("secret123"))).uid;
        // Marks the address as verified on the backend side; the reload that follows brings this
        // to the signed-in client.
        p.auth->markEmailVerified(uid);
        awaitTask(p.auth->reload());
        // The record is written under the account's uid, with the lower-case name the console's
        // search needs. An administrator gets isModerator true as well, since the flag is false
        // for MEMBER alone.
        awaitTask(p.database->set(DocumentPath(QStringLiteral("users"), uid),
                                  {{QStringLiteral("username"), username},
                                   {QStringLiteral("usernameLower"), username.toLower()},
                                   {QStringLiteral("email"), email},
                                   {QStringLiteral("role"), role},
                                   {QStringLiteral("isModerator"), role != QStringLiteral("MEMBER")}}));
        AuthViewModel &session = Platform::current().shared<AuthViewModel>();
        // The session learns of the record asynchronously. Waiting here means that a screen shown
        // after signIn() already finds its rider and role.
        QTRY_VERIFY(session.hasCurrentUser());
    }

    // Stores a record without an account, which is enough to be found in the console. The
    // signed-in rider does not change.
    void storeUser(const QString &uid, const QString &username)
    {
        awaitTask(p.database->set(DocumentPath(QStringLiteral("users"), uid),
                                  {{QStringLiteral("username"), username},
                                   {QStringLiteral("usernameLower"), username.toLower()}}));
    }

    // Lists the visible actions of one card in the fixed order of this loop and not in layout
    // order, so the expected lists can be compared directly. A button that exists but is hidden
    // does not count.
    QStringList cardButtons(QQuickItem *card)
    {
        QStringList actions;
        for (const QString &action : {QStringLiteral("dismiss"), QStringLiteral("hide"), QStringLiteral("delete"),
                                      QStringLiteral("ban")}) {
            if (!qmlscreen::visibleItems(card, QStringLiteral("action_") + action).isEmpty())
                actions.append(action);
        }
        return actions;
    }

private Q_SLOTS:
    void init() { p = TestPlatform::install(); }
    void cleanup() { screen.close(); }

    // Follows one wrapper through its states: plain, marked, revealed and hidden twice, and
    // finally under another account. An account is signed in first, because the marks belong to
    // the rider who made them.
    void wrapperCollapsesRevealsAndFollowsTheAccount()
    {
        awaitTask(p.auth->createAccount(QStringLiteral("rider@example.com"), QStringLiteral("secret123")));
        // The content is passed as a Component, so the wrapper can decide when to build it. The
        // named rectangle stands in for a post.
        QQuickItem *wrapper = screen.showSource("import QtQuick\nimport Quillmere.Moderation\n"
                                                "ReportedContent { key: 'posts/p1'\n"
                                                "  content: Component { Rectangle { objectName: 'payload'; implicitHeight: 50 } } }");
        QVERIFY(wrapper);
        // Reads the property anew on each call. The wrapper drops the item when it collapses and
        // builds another when revealed, so a stored pointer would not stay valid.
        const auto payload = [wrapper] { return wrapper->property("contentItem").value<QQuickItem *>(); };
        QVERIFY(payload());
        QVERIFY(qmlscreen::visibleItems(wrapper, QStringLiteral("hideButton")).isEmpty());
        QVERIFY(qmlscreen::visibleItems(wrapper, QStringLiteral("collapsedCard")).isEmpty());

        // Marked: the card replaces the content, which is not even built.
        ReportVisibility::shared().mark(QStringLiteral("posts/p1"));
        QVERIFY(!payload());
        QCOMPARE(qmlscreen::visibleItems(wrapper, QStringLiteral("collapsedCard")).size(), 1);

        // Reveal, hide, reveal again.
        for (int round = 0; round < 2; ++round) {
            // The second round shows that revealing still works after the content has been dropped
            // once, and that the hide button comes back with it.
            wrapper->setProperty("revealed", true);
            QVERIFY(payload());
            QCOMPARE(qmlscreen::visibleItems(wrapper, QStringLiteral("hideButton")).size(), 1);
            wrapper->setProperty("revealed", false);
            QVERIFY(!payload());
        }

        // Another account's wrapper passes its content.
        awaitTask(p.auth->createAccount(QStringLiteral("other@example.com"), QStringLiteral("secret123")));
        // `revealed` was left false by the loop, so the content can be back for one reason alone:
        // the new account, signed in by its creation, has not reported posts/p1.
        QVERIFY(payload());
        QVERIFY(qmlscreen::visibleItems(wrapper, QStringLiteral("collapsedCard")).isEmpty());
        QVERIFY(qmlscreen::visibleItems(wrapper, QStringLiteral("hideButton")).isEmpty());
    }

    // The last three columns hold the buttons expected on the card of that type. A profile can be
    // neither hidden nor deleted; a repair entry offers no hiding, and no ban even to the
    // administrator.
    void queueButtonsByTypeAndRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("post");
        QTest::addColumn<QStringList>("profile");
        QTest::addColumn<QStringList>("repair");

        QTest::newRow("moderator") << "MODERATOR" << QStringList{"dismiss", "hide", "delete"} << QStringList{"dismiss"}
                                   << QStringList{"dismiss", "delete"};
        QTest::newRow("administrator") << "ADMIN" << QStringList{"dismiss", "hide", "delete", "ban"}
                                       << QStringList{"dismiss", "ban"} << QStringList{"dismiss", "delete"};
    }

    // Shows one report of each of three types and compares the buttons card by card for the role
    // of the row. The role comes from the signed-in session, so signIn() has to come before the
    // screen.
    void queueButtonsByTypeAndRole()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, post);
        QFETCH(QStringList, profile);
        QFETCH(QStringList, repair);
        signIn(QStringLiteral("mod@example.com"), QStringLiteral("mod"), role);
        const QVariantList entries{reportEntry(QStringLiteral("r1"), QStringLiteral("post")),
                                   reportEntry(QStringLiteral("r2"), QStringLiteral("profile")),
                                   reportEntry(QStringLiteral("r3"), QStringLiteral("repair"))};
        // The handler is set before the view is created, because the view loads the queue by
        // itself when it appears.
        p.functions->setHandler(QStringLiteral("getOpenContentReports"),
                                LocalFunctions::PlainHandler([entries](const QVariantMap &, const CallContext &) {
                                    return QVariant(QVariantMap{{QStringLiteral("reports"), entries}});
                                }));
        QQuickItem *view = screen.showSource("import QtQuick\nimport Quillmere.Moderation\nAdminView { reportsOnly: true }");
        QVERIFY(view);
        // The queue arrives asynchronously, hence the retrying compare. All three cards must be
        // visible at once, as the checks below index them.
        QTRY_COMPARE(qmlscreen::visibleItems(view, QStringLiteral("reportCard")).size(), 3);
        // With reportsOnly set, the user search is not part of the screen.
        QVERIFY(qmlscreen::visibleItems(view, QStringLiteral("searchField")).isEmpty());

        QList<QQuickItem *> cards = qmlscreen::visibleItems(view, QStringLiteral("reportCard"));
        // Sorted from top to bottom, so that the indexes 0, 1 and 2 stand for r1, r2 and r3. The
        // order in which the items are found is not relied on.
        std::sort(cards.begin(), cards.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        QCOMPARE(cardButtons(cards.at(0)), post);
        QCOMPARE(cardButtons(cards.at(1)), profile);
        QCOMPARE(cardButtons(cards.at(2)), repair);
    }

    // A card says what was reported, in the app's language, and that the name is the reporter's.
    void reportCardNamesTheItemAndItsReporter_data()
    {
        // Each row lists the six texts for post, short, comment, profile, repair and an unknown
        // type. The last one checks the fallback: "hologram" is shown as "Inhalt" or "Content".
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("subjects");

        QTest::newRow("German") << "de"
                                << QStringList{"Beitrag · gemeldet von @anna", "Video · gemeldet von @anna",
                                               "Kommentar · gemeldet von @anna", "Profil · gemeldet von @anna",
                                               "Fehlercode-Eintrag · gemeldet von @anna", "Inhalt · gemeldet von @anna"};
        QTest::newRow("English") << "en"
                                 << QStringList{"Post · reported by @anna", "Video · reported by @anna",
                                                "Comment · reported by @anna", "Profile · reported by @anna",
                                                "Error code entry · reported by @anna", "Content · reported by @anna"};
    }

    void reportCardNamesTheItemAndItsReporter()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, subjects);
        // The language is set before the sign-in and before the screen is built, so the card texts
        // are created in it from the start.
        p.setLanguage(language);
        signIn(QStringLiteral("mod@example.com"), QStringLiteral("mod"), QStringLiteral("MODERATOR"));
        QVariantList entries;
        const QStringList types{"post", "short", "comment", "profile", "repair", "hologram"};
        for (const QString &type : types)
            entries.append(reportEntry(QStringLiteral("r-") + type, type));
        p.functions->setHandler(QStringLiteral("getOpenContentReports"),
                                LocalFunctions::PlainHandler([entries](const QVariantMap &, const CallContext &) {
                                    return QVariant(QVariantMap{{QStringLiteral("reports"), entries}});
                                }));
        QQuickItem *view = screen.showSource("import QtQuick\nimport Quillmere.Moderation\nAdminView { reportsOnly: true }");
        QVERIFY(view);
        // Waits for two cards and not for six, since the list does not build those out of sight.
        QTRY_VERIFY(qmlscreen::visibleItems(view, QStringLiteral("reportSubject")).size() >= 2);
        // The list builds the cards as they come into sight: one after the other.
        QQuickItem *list = qmlscreen::theVisible(view, QStringLiteral("reportList"));
        QVERIFY(list);
        QStringList shown;
        // Collects the texts while scrolling down by 200 per round and stops once six different
        // ones are found. The limit of 20 rounds, 4000 in all, keeps a missing text from looping
        // forever; the comparison at the end then fails.
        for (int round = 0; round < 20 && shown.size() < types.size(); ++round) {
            for (QQuickItem *subject : qmlscreen::visibleItems(view, QStringLiteral("reportSubject"))) {
                // Neighbouring positions show some cards again, so each text is kept once.
                if (!shown.contains(subject->property("text").toString()))
                    shown.append(subject->property("text").toString());
            }
            list->setProperty("contentY", list->property("contentY").toReal() + 200);
            // Gives the list the chance to build the cards at the new position before the next
            // round looks at them.
            QCoreApplication::processEvents();
        }
        // Compared as sets, because the order in which the cards came into sight does not matter.
        // A missing, foreign or wrongly translated text fails.
        QCOMPARE(QSet<QString>(shown.cbegin(), shown.cend()), QSet<QString>(subjects.cbegin(), subjects.cend()));
    }

    void emptyQueueSaysSo()
    {
        signIn(QStringLiteral("mod@example.com"), QStringLiteral("mod"), QStringLiteral("MODERATOR"));
        p.functions->setHandler(QStringLiteral("getOpenContentReports"),
                                LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                    return QVariant(QVariantMap{{QStringLiteral("reports"), QVariantList{}}});
                                }));
        QQuickItem *view = screen.showSource("import QtQuick\nimport Quillmere.Moderation\nAdminView { reportsOnly: true }");
        QVERIFY(view);
        // Waits for the request before looking for the empty note, so the check covers the note
        // after a load and not merely a list that has not been filled yet.
        QTRY_COMPARE(p.functions->callsTo(QStringLiteral("getOpenContentReports")).size(), 1);
        QTRY_COMPARE(qmlscreen::visibleItems(view, QStringLiteral("emptyQueue")).size(), 1);
        // The count stands in the title bar, and no heading under it repeats the title.
        QQuickItem *title = qmlscreen::theVisible(view, QStringLiteral("screenTitle"));
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Gemeldete Inhalte (0)"));
        // Searches by a condition on the item and not by name. An item without a text property
        // yields an empty string and does not match, so the whole tree can be scanned.
        const QList<QQuickItem *> repeats = qmlscreen::visibleItems(view, [](QQuickItem *item) {
            return item->property("text").toString().startsWith(QLatin1String("Gemeldete Inhalte"));
        });
        // The title must be the one hit. A heading that repeated it would appear as a second item
        // in the list.
        QCOMPARE(repeats, QList<QQuickItem *>{title});
    }

    // A toast at the top of the queue lies in room the list makes for it: it covers no card.
    void aToastCoversNoCard()
    {
        signIn(QStringLiteral("mod@example.com"), QStringLiteral("mod"), QStringLiteral("MODERATOR"));
        p.functions->setHandler(QStringLiteral("getOpenContentReports"),
                                LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                    return QVariant(QVariantMap{{QStringLiteral("reports"),
                                                                 QVariantList{reportEntry(QStringLiteral("r1"), QStringLiteral("post"))}}});
                                }));
        QQuickItem *view = screen.showSource("import QtQuick\nimport Quillmere.Moderation\nAdminView { reportsOnly: true }");
        QVERIFY(view);
        QTRY_COMPARE(qmlscreen::visibleItems(view, QStringLiteral("reportCard")).size(), 1);
        QObject *model = view->property("vm").value<QObject *>();
        QVERIFY(model);
        // Sets the toast on the view model directly, so no report has to be resolved and the card
        // stays in the queue to be compared with.
        model->setProperty("toast", QStringLiteral("Meldung bearbeitet."));
        QQuickItem *toast = nullptr;
        // The assignment is part of the retried condition: the lookup repeats until the toast is
        // visible, and the pointer found is kept for the lines below.
        QTRY_VERIFY((toast = qmlscreen::theVisible(view, QStringLiteral("toast"))));
        QQuickItem *card = qmlscreen::visibleItems(view, QStringLiteral("reportCard")).first();
        // Toast and card have different parents, so both rectangles are mapped to scene
        // coordinates before they are compared.
        const QRectF toastArea = toast->mapRectToScene(QRectF(0, 0, toast->width(), toast->height()));
        // Retried, because the list may need a moment to make room. The card's rectangle is worked
        // out anew on each try, while the toast's area is the one measured above.
        QTRY_VERIFY2(!toastArea.intersects(card->mapRectToScene(QRectF(0, 0, card->width(), card->height()))),
                     "the toast lies over the first card");
    }

    // The console lists three riders: "boss", the signed-in administrator; "bossy", a second
    // administrator; and "mira", a banned and verified moderator. Between them they cover the
    // cases of the buttons.
    void userCardsByRole()
    {
        signIn(QStringLiteral("admin@example.com"), QStringLiteral("boss"), QStringLiteral("ADMIN"));
        // Mira has each flag set, so her card must show the marks and offer the opposite actions:
        // removing the tick and lifting the ban.
        awaitTask(p.database->set(DocumentPath(QStringLiteral("users"), QStringLiteral("m1")),
                                  {{QStringLiteral("username"), QStringLiteral("mira")},
                                   {QStringLiteral("usernameLower"), QStringLiteral("mira")},
                                   {QStringLiteral("isModerator"), true},
                                   {QStringLiteral("isVerified"), true},
                                   {QStringLiteral("isBanned"), true},
                                   {QStringLiteral("profileBadges"),
                                    QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("b1")},
                                                             {QStringLiteral("name"), QStringLiteral("Schrauber")}}}}}));
        // Another administrator's account, as the store may hold one.
        awaitTask(p.database->set(DocumentPath(QStringLiteral("users"), QStringLiteral("a2")),
                                  {{QStringLiteral("username"), QStringLiteral("bossy")},
                                   {QStringLiteral("usernameLower"), QStringLiteral("bossy")},
                                   {QStringLiteral("role"), QStringLiteral("ADMIN")}}));
        // Taken from the session, since the uid is given when the account is created and is not
        // known to the test beforehand.
        const QString ownUid = Platform::current().shared<AuthViewModel>().currentUser()->uid;
        QQuickItem *view = screen.showSource("import QtQuick\nimport Quillmere.Moderation\nAdminView {}");
        QVERIFY(view);
        QTRY_COMPARE(qmlscreen::visibleItems(view, QStringLiteral("userCard")).size(), 3);
        for (QQuickItem *card : qmlscreen::visibleItems(view, QStringLiteral("userCard"))) {
            const bool admin = card->property("isAdminAccount").toBool();
            // The backend refuses a ban of oneself: the own card offers none.
            const bool own = card->property("user").toMap().value(QStringLiteral("uid")).toString() == ownUid;
            // Traced for the three cards: boss has the chip, no moderator button and no ban
            // button; bossy has the chip and a ban button; mira has no chip but both buttons. The
            // tick button is on all three.
            QCOMPARE(qmlscreen::visibleItems(card, QStringLiteral("adminChip")).size(), admin ? 1 : 0);
            QCOMPARE(qmlscreen::visibleItems(card, QStringLiteral("moderatorButton")).size(), admin ? 0 : 1);
            QCOMPARE(qmlscreen::visibleItems(card, QStringLiteral("tickButton")).size(), 1);
            QCOMPARE(qmlscreen::visibleItems(card, QStringLiteral("banButton")).size(), own ? 0 : 1);
            // Both administrators end here, so the checks below see mira's card alone.
            if (admin)
                continue;
            // A banned, verified moderator with a community badge.
            QCOMPARE(qmlscreen::visibleItems(card, QStringLiteral("bannedMark")).size(), 1);
            QVERIFY(qmlscreen::visibleWithText(card, QStringLiteral("Schrauber")));
            QCOMPARE(qmlscreen::visibleItems(card, QStringLiteral("moderatorChip")).size(), 1);
            QCOMPARE(qmlscreen::visibleItems(card, QStringLiteral("tickButton")).first()->property("title").toString(),
                     QStringLiteral("Häkchen entziehen"));
            QQuickItem *ban = qmlscreen::visibleItems(card, QStringLiteral("banButton")).first();
            QCOMPARE(ban->property("title").toString(), QStringLiteral("Entsperren"));
            // Lifting a ban is not marked as destructive, although it is the same button that
            // bans.
            QCOMPARE(ban->property("isDestructive").toBool(), false);
        }
    }

    // Opens the dialog twice for the same rider: cancelling must send nothing, confirming must
    // send one call.
    void moderatorDialogSendsOnlyOnConfirmation()
    {
        signIn(QStringLiteral("admin@example.com"), QStringLiteral("boss"), QStringLiteral("ADMIN"));
        storeUser(QStringLiteral("m1"), QStringLiteral("mira"));
        p.functions->setHandler(QStringLiteral("setModerator"),
                                LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                    return QVariant(QVariantMap{});
                                }));
        // The query is set from the start, so the first search already leaves out "boss" and mira
        // stands in row 0.
        QQuickItem *view = screen.showSource("import QtQuick\nimport Quillmere.Moderation\nAdminView { query: 'mi' }");
        QVERIFY(view);
        QTRY_COMPARE(qmlscreen::visibleItems(view, QStringLiteral("userCard")).size(), 1);
        const QVariantMap mira = view->property("vm").value<AdminViewModel *>()->userList()->userAt(0);

        // Setting the target is what opens the dialog; the map has the form in which the list
        // model hands out its rows.
        view->setProperty("moderatorTarget", mira);
        QCOMPARE(qmlscreen::visibleItems(view, QStringLiteral("moderatorDialog")).size(), 1);
        QVERIFY(qmlscreen::visibleItems(view, QStringLiteral("dialogTitle")).first()->property("text").toString()
                    == QStringLiteral("@mira zum Moderator ernennen?"));
        // Triggers the button's action directly, without a simulated click, so the test does not
        // depend on where the button lies.
        QMetaObject::invokeMethod(qmlscreen::visibleItems(view, QStringLiteral("cancelModerator")).first(), "action");
        QVERIFY(qmlscreen::visibleItems(view, QStringLiteral("moderatorDialog")).isEmpty());
        // The comparison with zero comes before the second opening, so a call sent by the
        // cancelled dialog cannot be mistaken for the confirmed one.
        QCOMPARE(p.functions->callsTo(QStringLiteral("setModerator")).size(), 0);

        view->setProperty("moderatorTarget", mira);
        QMetaObject::invokeMethod(qmlscreen::visibleItems(view, QStringLiteral("confirmModerator")).first(), "action");
        // Closed at once, before the answer.
        QVERIFY(qmlscreen::visibleItems(view, QStringLiteral("moderatorDialog")).isEmpty());
        // The call itself goes out asynchronously, hence the retrying compare after the dialog has
        // already closed.
        QTRY_COMPARE(p.functions->callsTo(QStringLiteral("setModerator")).size(), 1);
    }

    // Leaves the console through a StackView and comes back after a rider was added. The list must
    // be searched again, and with the text still in the field.
    void returningToTheConsoleSearchesForTheFieldsText()
    {
        signIn(QStringLiteral("admin@example.com"), QStringLiteral("boss"), QStringLiteral("ADMIN"));
        storeUser(QStringLiteral("a"), QStringLiteral("Max"));
        storeUser(QStringLiteral("b"), QStringLiteral("Zed"));
        // The transitions are switched off, so push and pop take effect without an animation to
        // wait for.
        QQuickItem *host = screen.showSource("import QtQuick\nimport QtQuick.Controls\nimport Quillmere.Moderation\n"
                                             "StackView { id: stack\n"
                                             "  pushEnter: null; pushExit: null; popEnter: null; popExit: null\n"
                                             "  initialItem: AdminView { objectName: 'console' }\n"
                                             "  Component { id: blank; Item {} }\n"
                                             "  function away() { stack.push(blank) }\n"
                                             "  function back() { stack.pop() }\n"
                                             "}");
        QVERIFY(host);
        // The console stays the same item while another page covers it, so this pointer and its
        // view model remain usable after coming back.
        QQuickItem *console = host->findChild<QQuickItem *>(QStringLiteral("console"));
        QVERIFY(console);
        auto *vm = console->property("vm").value<AdminViewModel *>();
        QTRY_COMPARE(vm->users().size(), 3); // boss, Max, Zed

        console->setProperty("query", QStringLiteral("ma"));
        // The text is set as a property and not typed, so the test starts the matching search
        // itself.
        QMetaObject::invokeMethod(vm, "startSearch", Q_ARG(QString, QStringLiteral("ma")));
        QTRY_COMPARE(vm->users().size(), 1);

        QMetaObject::invokeMethod(host, "away");
        // Stored while the console is covered. Mara matches "ma", so she can appear just through a
        // new search.
        storeUser(QStringLiteral("c"), QStringLiteral("Mara"));
        QMetaObject::invokeMethod(host, "back");
        // Two hits prove both parts: without a new search the list would still hold Max alone, and
        // a search without the text would find all four riders.
        QTRY_COMPARE(vm->users().size(), 2);
        QCOMPARE(vm->users().at(0).username, QStringLiteral("Mara"));
        QCOMPARE(vm->users().at(1).username, QStringLiteral("Max"));
    }

    void detailShowsACommentInItsContextAndResolves()
    {
        signIn(QStringLiteral("mod@example.com"), QStringLiteral("mod"), QStringLiteral("MODERATOR"));
        // The answer calls the target a comment, while the report passed to the view below says
        // "post". The differing types show which of them the screen follows.
        p.functions->setHandler(
            QStringLiteral("getReportedContent"), LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                return QVariant(QVariantMap{
                    {QStringLiteral("type"), QStringLiteral("comment")},
                    {QStringLiteral("target"), QVariantMap{{QStringLiteral("text"), QStringLiteral("<b>rude</b>")},
                                                           {QStringLiteral("authorUsername"), QStringLiteral("troll")}}},
                    {QStringLiteral("parent"), QVariantMap{{QStringLiteral("caption"), QStringLiteral("My ride")},
                                                           {QStringLiteral("authorUsername"), QStringLiteral("max")}}}});
            }));
        p.functions->setHandler(QStringLiteral("resolveContentReport"),
                                LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                                    return QVariant(QVariantMap{});
                                }));
        QQuickItem *detail = screen.showSource("import QtQuick\nimport Quillmere.Moderation\n"
                                               "ReportedContentDetailView {\n"
                                               "  report: ({ id: 'r1', type: 'post', reporter: 'anna', reason: 'Beleidigung', excerpt: '' })\n"
                                               "  resolver: AdminViewModel {}\n"
                                               "}");
        QVERIFY(detail);
        QTRY_COMPARE(qmlscreen::visibleItems(detail, QStringLiteral("reportedText")).size(), 1);
        // The comment's markup must arrive as the plain characters that were written, tags
        // included.
        QCOMPARE(qmlscreen::visibleItems(detail, QStringLiteral("reportedTextBody")).first()->property("text").toString(),
                 QStringLiteral("<b>rude</b>"));
        // The media block shows the parent's caption, which gives the comment its context.
        QCOMPARE(qmlscreen::visibleItems(detail, QStringLiteral("mediaText")).first()->property("text").toString(),
                 QStringLiteral("My ride"));
        QVERIFY(qmlscreen::visibleItems(detail, QStringLiteral("profileBlock")).isEmpty());
        // The answer's type decides the buttons: a moderator gets no ban.
        QCOMPARE(qmlscreen::visibleItems(detail, QStringLiteral("detail_hide")).size(), 1);
        QVERIFY(qmlscreen::visibleItems(detail, QStringLiteral("detail_ban")).isEmpty());

        // closeRequested is declared in QML, so there is no C++ member to point to and the spy
        // needs the string form.
        QSignalSpy closed(detail, SIGNAL(closeRequested()));
        // Two actions directly after each other, before the first is answered. Just the first may
        // be sent: the checks below expect one call, with "hide", and one closing.
        QMetaObject::invokeMethod(detail, "act", Q_ARG(QString, QStringLiteral("hide")));
        QMetaObject::invokeMethod(detail, "act", Q_ARG(QString, QStringLiteral("delete")));
        QTRY_COMPARE(closed.count(), 1);
        const QList<RecordedCall> calls = p.functions->callsTo(QStringLiteral("resolveContentReport"));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().data.value(QStringLiteral("action")).toString(), QStringLiteral("hide"));
        // After an action has been taken, the other buttons are disabled too.
        QCOMPARE(qmlscreen::visibleItems(detail, QStringLiteral("detail_dismiss")).first()->property("isEnabled").toBool(), false);
    }

    // The answer has no "type", so the type of the passed report, "profile", has to decide what is
    // shown. The content is also marked as missing, and the profile must still appear together
    // with a note.
    void detailOfAProfileForTheAdministrator()
    {
        signIn(QStringLiteral("admin@example.com"), QStringLiteral("boss"), QStringLiteral("ADMIN"));
        p.functions->setHandler(
            QStringLiteral("getReportedContent"), LocalFunctions::PlainHandler([](const QVariantMap &, const CallContext &) {
                return QVariant(QVariantMap{{QStringLiteral("target"), QVariantMap{{QStringLiteral("username"), QStringLiteral("spam")}}},
                                            {QStringLiteral("targetId"), QStringLiteral("u9")},
                                            {QStringLiteral("missing"), true}});
            }));
        QQuickItem *detail = screen.showSource("import QtQuick\nimport Quillmere.Moderation\n"
                                               "ReportedContentDetailView {\n"
                                               "  report: ({ id: 'r1', type: 'profile', reporter: 'anna', reason: 'Fake', excerpt: '' })\n"
                                               "  canBan: true\n"
                                               "}");
        QVERIFY(detail);
        QTRY_COMPARE(qmlscreen::visibleItems(detail, QStringLiteral("profileBlock")).size(), 1);
        QCOMPARE(qmlscreen::visibleItems(detail, QStringLiteral("missingNote")).size(), 1);
        QVERIFY(qmlscreen::visibleItems(detail, QStringLiteral("mediaBlock")).isEmpty());
        // A profile offers dismissing and, with canBan set, the ban. Hiding and deleting are left
        // out, as on the profile cards of the queue.
        QCOMPARE(qmlscreen::visibleItems(detail, QStringLiteral("detail_dismiss")).size(), 1);
        QVERIFY(qmlscreen::visibleItems(detail, QStringLiteral("detail_hide")).isEmpty());
        QVERIFY(qmlscreen::visibleItems(detail, QStringLiteral("detail_delete")).isEmpty());
        QCOMPARE(qmlscreen::visibleItems(detail, QStringLiteral("detail_ban")).size(), 1);
    }
};

// Unlike the view model tests, this one shows QML items, so it needs the main with a GUI
// application.
QUILLMERE_TEST_MAIN(ModerationQmlTest)
#include "ModerationQmlTest.moc"
