// The partner records as the client reads them, the applications' review flows and the key shown
// once: copied to this device only, for 120 s. Addresses from applications open only when they are
// web addresses, and only a plain video id goes into a thumbnail address.
#include "PartnersFixture.h"
#include "TestRunner.h"

#include "applications/PartnerApplication.h"
#include "applications/PartnerApplicationsModel.h"

#include "testing/FakeClipboard.h"
#include "testing/RecordingUrlOpener.h"
#include "testing/TestClock.h"

#include <QTest>

namespace {

// Hands hand-built records to PartnerApplication and scripted backend answers to
// PartnerApplicationsModel, then compares the values read, card contents, filters, messages,
// backend calls and clipboard writes. Tests of a single record go through record() and script no
// answers. Tests of the review flows script the backend through the fixture f, await load() and
// then act on the first loaded partner. The answers have to be in place before load(), because
// that is when getSafetyPartners is asked. Each test starts on a fresh platform, so recorded calls
// can be counted from zero.
PartnerApplication record(QVariantMap fields)
{
    return {std::move(fields)};
}

// Builds one entry of the partners list from a by-value copy of extra. The id and name are
// inserted afterwards and so replace entries of the same key in extra; the id p1 gives the name
// "App p1".
QVariantMap partner(const QString &id, const QString &status, QVariantMap extra = {})
{
    extra.insert(QStringLiteral("id"), id);
    extra.insert(QStringLiteral("name"), QStringLiteral("App ") + id);
    // An empty status leaves the key out instead of storing an empty string, so a test can present
    // a record that has no status at all.
    if (!status.isEmpty())
        extra.insert(QStringLiteral("status"), status);
    return extra;
}

// Reduces the cards to their ids in the order given, so one comparison covers both which cards are
// there and how they are sorted. A card without an id still adds an empty string and cannot go
// unnoticed.
QStringList idsOf(const QVariantList &cards)
{
    QStringList ids;
    for (const QVariant &card : cards)
        ids.append(card.toMap().value(QStringLiteral("id")).toString());
    return ids;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name without that ending. Helpers stay outside the slots so that they are not
// run as tests.
class PartnerApplicationsTest : public QObject
{
    Q_OBJECT

private:
    PartnersFixture f;

    // The handler returns this same list on each call, so the reload that follows a review sees
    // the records unchanged, whatever the review did.
    void answerPartners(const QVariantList &records)
    {
        f.answer(QStringLiteral("getSafetyPartners"), QVariantMap{{QStringLiteral("partners"), records}});
    }

private Q_SLOTS:
    void init()
    {
        f.start(QStringLiteral("ADMIN"));
        // The expected messages are English literals, so the language is fixed before a model or
        // record produces its texts.
        f.platform.setLanguage(QStringLiteral("en"));
    }

    void submissionTime_data()
    {
        QTest::addColumn<QVariantMap>("fields");
        // The streamed values must have exactly the column's type, hence qint64(5) in the rows
        // instead of a plain 5, which would be an int.
        QTest::addColumn<qint64>("submittedAt");
        QTest::newRow("submittedAt wins over createdAt")
            << QVariantMap{{QStringLiteral("submittedAt"), 5}, {QStringLiteral("createdAt"), 7}} << qint64(5);
        QTest::newRow("createdAt stands in when submittedAt is missing") << QVariantMap{{QStringLiteral("createdAt"), 7}} << qint64(7);
        // The presence of submittedAt decides, not whether it can be used: the text "5" is not
        // parsed, and the 7 in createdAt does not step in.
        QTest::newRow("submittedAt holding text gives 0")
            << QVariantMap{{QStringLiteral("submittedAt"), QStringLiteral("5")}, {QStringLiteral("createdAt"), 7}} << qint64(0);
        QTest::newRow("neither gives 0") << QVariantMap{} << qint64(0);
        // 9.7 becomes 9, where rounding would give 10.
        QTest::newRow("a fraction is cut") << QVariantMap{{QStringLiteral("submittedAt"), 9.7}} << qint64(9);
    }

    void submissionTime()
    {
        QFETCH(QVariantMap, fields);
        QFETCH(qint64, submittedAt);
        QCOMPARE(record(fields).submittedAt(), submittedAt);
    }

    void videoIds_data()
    {
        // The column is a QVariant so that a row can hold an invalid one, which stands for a
        // record without any address.
        QTest::addColumn<QVariant>("address");
        QTest::addColumn<QString>("videoId");
        QTest::newRow("the v item, before another item")
            << QVariant(QStringLiteral("https://www.youtube.com/watch?v=abc123&t=5")) << QStringLiteral("abc123");
        // The id is taken from the query item v alone, so the short form of the address, with
        // abc123 as its path, yields nothing.
        QTest::newRow("an id only in the path has none") << QVariant(QStringLiteral("https://youtu.be/abc123")) << QString();
        QTest::newRow("no address has none") << QVariant() << QString();
        QTest::newRow("an id with other characters is refused")
            << QVariant(QStringLiteral("https://www.youtube.com/watch?v=abc/../x")) << QString();
        // All 65 characters are plain letters, so only the length can be the reason for the
        // refusal.
        QTest::newRow("an id of 65 characters is refused")
            << QVariant(QStringLiteral("https://www.youtube.com/watch?v=") + QString(65, u'a')) << QString();
        QTest::newRow("an empty v has none") << QVariant(QStringLiteral("https://www.youtube.com/watch?v=")) << QString();
    }

    void videoIds()
    {
        QFETCH(QVariant, address);
        QFETCH(QString, videoId);
        QVariantMap fields;
        // Inserting an invalid value would still create the key. Skipping it makes the field
        // really missing.
        if (address.isValid())
            fields.insert(QStringLiteral("reviewVideoUrl"), address);
        // value_or() turns "no id" into the empty string that the rows use for it.
        QCOMPARE(record(fields).videoId().value_or(QString()), videoId);
    }

    void readsLeniently()
    {
        QCOMPARE(record({}).status(), QStringLiteral("PENDING"));
        // A status of the wrong type counts like a missing one: the number 3 reads as PENDING.
        QCOMPARE(record({{QStringLiteral("status"), 3}}).status(), QStringLiteral("PENDING"));
        // One entry of another kind empties the whole list; iOS and Android are not kept beside
        // the 3.
        QCOMPARE(record({{QStringLiteral("platforms"), QVariantList{QStringLiteral("iOS"), QStringLiteral("Android"), 3}}}).platforms(),
                 QStringList());
        QCOMPARE(record({{QStringLiteral("platforms"), QVariantList{QStringLiteral("iOS")}}}).platforms(), QStringList{QStringLiteral("iOS")});
        // The number 5 is not converted to the text "5"; the id stays empty.
        QCOMPARE(record({{QStringLiteral("id"), 5}}).id(), QString());
    }

    void onlyWebAddressesAreShownAsLinks_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("shown");
        QTest::newRow("https") << QStringLiteral("https://partner.example/privacy") << true;
        QTest::newRow("http") << QStringLiteral("http://partner.example/privacy") << true;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        // The scheme alone is not enough: with three slashes the host is empty and privacy is
        // merely the path.
        QTest::newRow("no host") << QStringLiteral("https:///privacy") << false;
        // Everything before the @ is user information, so the real host here is evil.example
        // although the address seems to begin with another site.
        QTest::newRow("user information posing as the site") << QStringLiteral("https://bank.example@evil.example/") << false;
    }

    void onlyWebAddressesAreShownAsLinks()
    {
        QFETCH(QString, address);
        QFETCH(bool, shown);
        // The same address goes into all three fields, so each row checks that they follow one
        // rule.
        const QVariantMap card = record({{QStringLiteral("website"), address},
                                         {QStringLiteral("privacyUrl"), address},
                                         {QStringLiteral("reviewVideoUrl"), address}})
                                     .card(QStringLiteral("img.example"));
        // The card has its own key names: website becomes websiteUrl and reviewVideoUrl becomes
        // videoUrl, while privacyUrl keeps its name. A refused address shows as an empty value.
        for (const QString &key : {QStringLiteral("websiteUrl"), QStringLiteral("privacyUrl"), QStringLiteral("videoUrl")})
            QCOMPARE(!card.value(key).toString().isEmpty(), shown);
    }

    void aNonWebVideoLinkIsNotOpened()
    {
        PartnerApplicationsModel model;
        QVERIFY(!model.openLink(QStringLiteral("javascript:alert(1)")));
        QVERIFY(!model.openLink(QStringLiteral("ftp://partner.example/video")));
        // Checked before the accepted address is opened, so it proves that the two refused ones
        // never reached the opener and did not merely return false.
        QVERIFY(f.platform.urlOpener->opened().isEmpty());
        QVERIFY(model.openLink(QStringLiteral("https://www.youtube.com/watch?v=abc123")));
        QCOMPARE(f.platform.urlOpener->opened(), QList<QUrl>{QUrl(QStringLiteral("https://www.youtube.com/watch?v=abc123"))});
    }

    void theCardShowsWhatTheApplicantSubmitted()
    {
        const QVariantMap card = record({{QStringLiteral("developerEmail"), QStringLiteral("dev@partner.example")},
                                         {QStringLiteral("reviewVideoUrl"), QStringLiteral("https://www.youtube.com/watch?v=abc123")},
                                         {QStringLiteral("emailVerifiedAt"), 12},
                                         {QStringLiteral("accessEmailState"), QStringLiteral("QUEUED")}})
                                     .card(QStringLiteral("img.example"));
        // Without a developerName the line is the email alone. With both, as in the second record
        // below, they are joined by a middle dot.
        QCOMPARE(card.value(QStringLiteral("developerLine")), QVariant(QStringLiteral("dev@partner.example")));
        // The host passed to card() and the v item of the video address are put together:
        // img.example and abc123 give this path.
        QCOMPARE(card.value(QStringLiteral("thumbnailUrl")), QVariant(QStringLiteral("https://img.example/vi/abc123/hqdefault.jpg")));
        QCOMPARE(card.value(QStringLiteral("emailVerified")), QVariant(true));
        // The record has neither submittedAt nor createdAt, so its time is 0, and that gives an
        // empty text instead of a date.
        QCOMPARE(card.value(QStringLiteral("submittedText")), QVariant(QString()));
        QCOMPARE(card.value(QStringLiteral("accessEmailLine")), QVariant(QStringLiteral("Retrieval link is being sent …")));
        const QVariantMap both = record({{QStringLiteral("developerName"), QStringLiteral("Ada")},
                                         {QStringLiteral("developerEmail"), QStringLiteral("ada@example.com")}})
                                     .card(QStringLiteral("img.example"));
        QCOMPARE(both.value(QStringLiteral("developerLine")), QVariant(QStringLiteral("Ada · ada@example.com")));
        QCOMPARE(both.value(QStringLiteral("accessEmailLine")), QVariant(QString()));
    }

    void websiteApplicationsNeedAVerifiedEmailAndATestVideo()
    {
        // No video id can be read from this address, as it has no v item, yet it meets the video
        // condition: approval asks for an address, not for a usable thumbnail.
        const QVariantMap website{{QStringLiteral("websiteApplication"), true},
                                  {QStringLiteral("reviewVideoUrl"), QStringLiteral("https://youtu.be/x")}};
        QVERIFY(!record(website).meetsApprovalConditions());
        QVariantMap verified = website;
        verified.insert(QStringLiteral("emailVerifiedAt"), 1);
        QVERIFY(record(verified).meetsApprovalConditions());
        verified.remove(QStringLiteral("reviewVideoUrl"));
        QVERIFY(!record(verified).meetsApprovalConditions());
        // An empty record is not a website application, so neither condition applies to it.
        QVERIFY(record({}).meetsApprovalConditions());
    }

    void filtersHoldTheirStatusesAndUnknownOnesNone()
    {
        // p1 has no status and is expected beside p6 as pending. REVOKED and REJECTED share the
        // last filter, and p5 with PAUSED appears in none of the three.
        answerPartners({partner(QStringLiteral("p1"), QString()), partner(QStringLiteral("p2"), QStringLiteral("APPROVED")),
                        partner(QStringLiteral("p3"), QStringLiteral("REVOKED")), partner(QStringLiteral("p4"), QStringLiteral("REJECTED")),
                        partner(QStringLiteral("p5"), QStringLiteral("PAUSED")), partner(QStringLiteral("p6"), QStringLiteral("PENDING"))});
        PartnerApplicationsModel model;
        awaitTask(model.load());
        QCOMPARE(idsOf(model.visible(0)), (QStringList{QStringLiteral("p1"), QStringLiteral("p6")}));
        QCOMPARE(idsOf(model.visible(1)), QStringList{QStringLiteral("p2")});
        QCOMPARE(idsOf(model.visible(2)), (QStringList{QStringLiteral("p3"), QStringLiteral("p4")}));
    }

    void aMalformedListGivesNoApplications()
    {
        // The second element is a number where a record is expected. The valid p1 is dropped along
        // with it, and the load still reports no error.
        f.answer(QStringLiteral("getSafetyPartners"),
                 QVariantMap{{QStringLiteral("partners"), QVariantList{partner(QStringLiteral("p1"), QString()), 5}}});
        PartnerApplicationsModel model;
        awaitTask(model.load());
        QVERIFY(model.partners().isEmpty());
        QVERIFY(model.error() == std::nullopt);
    }

    void anApprovalShowsTheReturnedKeyOnceAndSendsTheDeliveryFlags()
    {
        answerPartners({partner(QStringLiteral("p1"), QString())});
        f.answer(QStringLiteral("reviewSafetyPartner"), QVariantMap{{QStringLiteral("apiKey"), QStringLiteral("KEY-123")}});
        PartnerApplicationsModel model;
        awaitTask(model.load());
        awaitTask(model.review(model.partners().at(0), QStringLiteral("approve")));

        // The text to copy holds the partner id on the first line and the key on the second.
        QCOMPARE(model.oneTimeKey().value_or(QString()), QStringLiteral("p1\nKEY-123"));
        QCOMPARE(model.infoText(), QStringLiteral("Approved."));
        // The whole map is compared, so a missing flag fails the test and so does an additional
        // entry.
        QCOMPARE(f.calls(QStringLiteral("reviewSafetyPartner")).at(0).data,
                 (QVariantMap{{QStringLiteral("partnerId"), QStringLiteral("p1")},
                              {QStringLiteral("action"), QStringLiteral("approve")},
                              {QStringLiteral("reviewAccepted"), true},
                              {QStringLiteral("deliveryOnly"), true}}));
        QCOMPARE(f.calls(QStringLiteral("getSafetyPartners")).size(), 2); // the load after the review
        QVERIFY(!model.busy());
    }

    void copyingTheKeyPutsBothLinesOnThisDeviceFor120Seconds()
    {
        answerPartners({partner(QStringLiteral("p1"), QString())});
        f.answer(QStringLiteral("reviewSafetyPartner"), QVariantMap{{QStringLiteral("apiKey"), QStringLiteral("KEY-123")}});
        PartnerApplicationsModel model;
        awaitTask(model.load());
        awaitTask(model.review(model.partners().at(0), QStringLiteral("approve")));
        model.copyOneTimeKey();

        // One write is expected: both lines, the flag that keeps the copy on this device, and the
        // lifetime in milliseconds, 120'000 for 120 s.
        QCOMPARE(f.platform.clipboard->writes(),
                 (QList<FakeClipboard::Write>{{QStringLiteral("p1\nKEY-123"), true, 120'000}}));
        // Copying also takes the key out of the model, so it cannot be shown or copied from there
        // again.
        QVERIFY(model.oneTimeKey() == std::nullopt);
        // Time moves only by hand here. At 119 s the text is still there; one more second reaches
        // 120 s and clears it.
        f.platform.clock->advance(119'000);
        QCOMPARE(f.platform.clipboard->text(), QStringLiteral("p1\nKEY-123"));
        f.platform.clock->advance(1'000);
        QCOMPARE(f.platform.clipboard->text(), QString());
    }

    void closingTheKeyWithoutCopyingLeavesTheClipboardAlone()
    {
        answerPartners({partner(QStringLiteral("p1"), QString())});
        f.answer(QStringLiteral("reviewSafetyPartner"), QVariantMap{{QStringLiteral("apiKey"), QStringLiteral("KEY-123")}});
        PartnerApplicationsModel model;
        awaitTask(model.load());
        awaitTask(model.review(model.partners().at(0), QStringLiteral("approve")));
        model.dismissOneTimeKey();
        QVERIFY(model.oneTimeKey() == std::nullopt);
        // The key is gone from the model as after copying, but nothing was written, so whatever
        // the clipboard held stays.
        QVERIFY(f.platform.clipboard->writes().isEmpty());
    }

    void reviewMessages_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("website");
        QTest::addColumn<QString>("info");
        // This message belongs to website applications. The approval of p1 above, which has no
        // such flag and returns a key, says just "Approved."
        QTest::newRow("approving a website application mails the link")
            << QStringLiteral("approve") << true << QStringLiteral("Approved. The retrieval link is emailed to the developer.");
        QTest::newRow("declining") << QStringLiteral("reject") << true << QStringLiteral("Application declined.");
        QTest::newRow("revoking") << QStringLiteral("revoke") << false << QStringLiteral("Access revoked.");
    }

    void reviewMessages()
    {
        QFETCH(QString, action);
        QFETCH(bool, website);
        QFETCH(QString, info);
        answerPartners({partner(QStringLiteral("p1"), QString(), {{QStringLiteral("websiteApplication"), website}})});
        // The answer carries no apiKey, so no one-time key may appear for any action, approval
        // included.
        f.answer(QStringLiteral("reviewSafetyPartner"), QVariantMap{});
        PartnerApplicationsModel model;
        awaitTask(model.load());
        awaitTask(model.review(model.partners().at(0), action));
        QCOMPARE(model.infoText(), info);
        QVERIFY(model.oneTimeKey() == std::nullopt);
        // Both sides are booleans: deliveryOnly must be present for approve and absent for reject
        // and revoke.
        QCOMPARE(f.calls(QStringLiteral("reviewSafetyPartner")).at(0).data.contains(QStringLiteral("deliveryOnly")),
                 action == QLatin1String("approve"));
    }

    void aFailedRevokeShowsTheErrorAndStillReloads()
    {
        answerPartners({partner(QStringLiteral("p1"), QStringLiteral("APPROVED"))});
        // The review call throws a permission error with this text. The model is expected to show
        // it word for word, even though its own texts are in English.
        f.refuse(QStringLiteral("reviewSafetyPartner"), QStringLiteral("Nur der Admin darf das."));
        PartnerApplicationsModel model;
        awaitTask(model.load());
        awaitTask(model.review(model.partners().at(0), QStringLiteral("revoke")));
        QCOMPARE(model.errorText(), QStringLiteral("Nur der Admin darf das."));
        QVERIFY(model.info() == std::nullopt);
        // One call is the first load, the other the reload, which follows a failed review as well
        // as a successful one.
        QCOMPARE(f.calls(QStringLiteral("getSafetyPartners")).size(), 2);
    }

    void aLoadAfterAReviewKeepsItsMessage()
    {
        answerPartners({partner(QStringLiteral("p1"), QStringLiteral("APPROVED"), {{QStringLiteral("websiteApplication"), true}})});
        f.answer(QStringLiteral("reissueSafetyPartnerAccessEmail"), QVariantMap{});
        PartnerApplicationsModel model;
        awaitTask(model.load());
        awaitTask(model.resendMail(model.partners().at(0)));
        // A further load, started by the test itself, must not clear the message the resend left
        // behind.
        awaitTask(model.load());
        QCOMPARE(model.infoText(), QStringLiteral("A new retrieval link is being emailed to the developer."));
        QCOMPARE(f.calls(QStringLiteral("reissueSafetyPartnerAccessEmail")).at(0).data,
                 (QVariantMap{{QStringLiteral("partnerId"), QStringLiteral("p1")}}));
    }

    void confirmationTexts()
    {
        // The %@ in the name looks like a format placeholder. It must come out unchanged, so the
        // name may not be treated as a format when it is put into the title.
        const PartnerApplication website = record({{QStringLiteral("name"), QStringLiteral("Ride %@ Safe")},
                                                   {QStringLiteral("developerEmail"), QStringLiteral("dev@partner.example")},
                                                   {QStringLiteral("websiteApplication"), true}});
        QCOMPARE(website.confirmTitle(QStringLiteral("approve")), QStringLiteral("Approve “Ride %@ Safe”?"));
        QCOMPARE(website.confirmMessage(QStringLiteral("approve")),
                 QStringLiteral("The server key is sent to dev@partner.example via a one-time link valid for 72 hours."));
        QCOMPARE(website.confirmTitle(QStringLiteral("revoke")), QStringLiteral("Revoke access for “Ride %@ Safe”?"));
        // An empty record is not a website application, so its key is shown on screen instead of
        // being sent by a link.
        QCOMPARE(record({}).confirmMessage(QStringLiteral("approve")), QStringLiteral("The key is shown here once."));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its generated meta-object code is included at the
// end, after the class is complete.
QUILLMERE_TEST_MAIN(PartnerApplicationsTest)
#include "PartnerApplicationsTest.moc"
