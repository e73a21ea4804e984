// Report rows read from the server's queue, and which resolving buttons each kind of report offers.
#include "console/AdminContentReport.h"
#include "TestRunner.h"

#include "backend/FieldValue.h"
#include "testing/TestPlatform.h"

#include <QTest>

namespace {


// Flattens each action to one word so that a single list comparison covers order, action and the
// destructive flag. A destructive "delete" becomes "delete!". Labels are left out, which lets one
// expected list serve both the card and the detail actions.
QStringList actionsOf(const QList<ModerationAction> &actions)
{
    QStringList words;
    for (const ModerationAction &action : actions)
        words.append(action.action + (action.destructive ? QStringLiteral("!") : QString()));
    return words;
}

} // namespace

class AdminContentReportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs init() and cleanup() around each test function and each data row, so the platform
    // is uninstalled after a failed check as well.
    void init() { TestPlatform::install(); }
    void cleanup() { Platform::uninstall(); }

    void entryWithOnlyAnIdTakesTheDefaults()
    {
        // The id is the one field an entry needs; the other four fall back.
        const auto report = AdminContentReport::fromEntry({{QStringLiteral("id"), QStringLiteral("r1")}});
        QVERIFY(report);
        QCOMPARE(report->type, QStringLiteral("Inhalt"));
        QCOMPARE(report->reporter, QStringLiteral("Nutzer"));
        // The placeholder for a missing reason is a single en dash, U+2013, while a missing
        // excerpt stays empty.
        QCOMPARE(report->reason, QString(QChar(0x2013)));
        QCOMPARE(report->excerpt, QString());
    }

    // A value of the wrong type counts as missing. QVariant could turn 3 and true into the texts
    // "3" and "true", so the reader has to check the stored type before taking a value.
    void nonTextValuesTakeTheDefaults()
    {
        const auto report = AdminContentReport::fromEntry({{QStringLiteral("id"), QStringLiteral("r1")},
                                                           {QStringLiteral("targetType"), qint64(3)},
                                                           {QStringLiteral("reporterUsername"), true},
                                                           {QStringLiteral("reason"), nullValue()},
                                                           {QStringLiteral("excerpt"), QVariantList{}}});
        QVERIFY(report);
        QCOMPARE(report->type, QStringLiteral("Inhalt"));
        QCOMPARE(report->reporter, QStringLiteral("Nutzer"));
        QCOMPARE(report->reason, QString(QChar(0x2013)));
        QVERIFY(report->excerpt.isEmpty());
    }

    void entriesWithoutATextIdAreDroppedInPlace()
    {
        // Of the five elements, "a" and "b" are kept. The others have no id, a numeric id, or are
        // not a map. Unlike the story list, an element that is no map costs only itself here.
        const QVariantMap answer{
            {QStringLiteral("reports"),
             QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("a")}, {QStringLiteral("targetType"), QStringLiteral("post")}},
                          QVariantMap{{QStringLiteral("targetType"), QStringLiteral("short")}},
                          QVariantMap{{QStringLiteral("id"), qint64(5)}},
                          QStringLiteral("not a dictionary"),
                          QVariantMap{{QStringLiteral("id"), QStringLiteral("b")}, {QStringLiteral("reason"), QStringLiteral("Spam")}}}}};
        const QList<AdminContentReport> reports = AdminContentReport::listFromAnswer(answer);
        // Checked first because the at() calls below need both elements to exist.
        QCOMPARE(reports.size(), 2);
        QCOMPARE(reports.at(0).id, QStringLiteral("a"));
        QCOMPARE(reports.at(0).type, QStringLiteral("post"));
        QCOMPARE(reports.at(1).id, QStringLiteral("b"));
        QCOMPARE(reports.at(1).reason, QStringLiteral("Spam"));
    }

    void malformedAnswersGiveAnEmptyQueue_data()
    {
        QTest::addColumn<QVariant>("answer");
        QTest::newRow("nothing") << QVariant();
        QTest::newRow("null") << nullValue();
        // The entry inside is readable, but without a map holding "reports" around it nothing is
        // taken from the answer.
        QTest::newRow("list") << QVariant(QVariantList{QVariantMap{{QStringLiteral("id"), QStringLiteral("a")}}});
        QTest::newRow("no reports") << QVariant(QVariantMap{{QStringLiteral("items"), QVariantList{}}});
        QTest::newRow("reports not a list") << QVariant(QVariantMap{{QStringLiteral("reports"), QStringLiteral("a")}});
    }

    void malformedAnswersGiveAnEmptyQueue()
    {
        QFETCH(QVariant, answer);
        QVERIFY(AdminContentReport::listFromAnswer(answer).isEmpty());
    }

    // Dismissing is offered for each kind. Hiding and deleting are left out for a profile, hiding
    // and banning for a repair. Where banning is offered, it takes an administrator and comes
    // last.
    void cardActions_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("isAdmin");
        QTest::addColumn<QStringList>("actions"); // "!" marks a destructive button

        QTest::newRow("post, moderator") << "post" << false << QStringList{"dismiss", "hide", "delete!"};
        QTest::newRow("post, admin") << "post" << true << QStringList{"dismiss", "hide", "delete!", "ban!"};
        QTest::newRow("comment, admin") << "comment" << true << QStringList{"dismiss", "hide", "delete!", "ban!"};
        QTest::newRow("profile, moderator") << "profile" << false << QStringList{"dismiss"};
        QTest::newRow("profile, admin") << "profile" << true << QStringList{"dismiss", "ban!"};
        QTest::newRow("repair, moderator") << "repair" << false << QStringList{"dismiss", "delete!"};
        QTest::newRow("repair, admin") << "repair" << true << QStringList{"dismiss", "delete!"};
        // "Inhalt" is the type that fromEntry fills in when the server sends none, so such a
        // report gets the same buttons as a post.
        QTest::newRow("unknown kind, admin") << "Inhalt" << true << QStringList{"dismiss", "hide", "delete!", "ban!"};
    }

    void cardActions()
    {
        QFETCH(QString, type);
        QFETCH(bool, isAdmin);
        QFETCH(QStringList, actions);
        QCOMPARE(actionsOf(reportCardActions(type, isAdmin)), actions);
        // The detail screen offers the same choices under its own labels.
        QCOMPARE(actionsOf(reportDetailActions(type, isAdmin)), actions);
    }

    void labelsFollowTheLanguage()
    {
        TestPlatform p = TestPlatform::install();
        const QList<ModerationAction> card = reportCardActions(QStringLiteral("post"), true);
        QCOMPARE(card.at(0).label, QStringLiteral("Falschmeldung"));
        // Index 3 exists only because the administrator flag is true: the ban follows dismiss,
        // hide and delete. A moderator's list for a post ends at index 2.
        QCOMPARE(card.at(3).label, QStringLiteral("Account sperren"));
        QCOMPARE(reportDetailActions(QStringLiteral("post"), true).at(0).label, QStringLiteral("Falschmeldung / Freigeben"));
        p.setLanguage(QStringLiteral("en"));
        // The actions are requested again after the switch, since the expectation is about lists
        // built under the new language; the card list from before is not looked at again.
        QCOMPARE(reportDetailActions(QStringLiteral("post"), true).at(0).label, QStringLiteral("Dismiss / Allow"));
        QCOMPARE(reportDetailActions(QStringLiteral("post"), true).at(2).label, QStringLiteral("Delete content"));
    }
};

// Q_OBJECT is used in a class defined in this source file, so the generated moc code has to be
// included after the class definition.
QUILLMERE_TEST_GUILESS_MAIN(AdminContentReportTest)
#include "AdminContentReportTest.moc"
