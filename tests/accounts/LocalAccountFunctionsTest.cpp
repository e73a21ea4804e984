#include "localserver/LocalAccountFunctions.h"
#include "localserver/LocalLinkConsole.h"
#include "session/AuthViewModel.h"
#include "session/LegalConsentViewModel.h"
#include "TestRunner.h"

#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

const QString email = QStringLiteral("newcomer@example.com");
const QString password = QStringLiteral("secret123");

qint64 adultBirthDay(TestPlatform &platform)
{
    const QDate today = QDateTime::fromMSecsSinceEpoch(platform.clock->nowMs(), QTimeZone::utc()).date();
    return QDate(1970, 1, 1).daysTo(today.addYears(-25));
}

QUrl linkIn(const QString &line)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("(quillmere-local://verify-email\\S+)")).match(line);
    return QUrl(match.captured(1), QUrl::StrictMode);
}

} // namespace

class LocalAccountFunctionsTest : public QObject
{
    Q_OBJECT

private:
    TestPlatform m_platform;
    std::unique_ptr<QTemporaryDir> m_mail;
    QStringList m_announced;

    QVariant call(const QString &name, const QVariantMap &request = {})
    {
        return awaitTask(m_platform.functions->call(name, request));
    }

    int failureCode(const QString &name, const QVariantMap &request = {})
    {
        try {
            call(name, request);
        } catch (const BackendError &error) {
            return error.code();
        }
        return 0;
    }

    QVariantMap profileRequest(const QString &username)
    {
        return {{QStringLiteral("username"), username},
                {QStringLiteral("birthDateEpochDay"), adultBirthDay(m_platform)},
                {QStringLiteral("vehicleCategories"), QVariantList{QStringLiteral("E_BIKE")}},
                {QStringLiteral("language"), QStringLiteral("de")}};
    }

    QString registerRider(const QString &address, const QString &username)
    {
        const QString uid = awaitTask(m_platform.auth->createAccount(address, password)).uid;
        call(QStringLiteral("createUserProfile"), profileRequest(username));
        return uid;
    }

private Q_SLOTS:
    void init()
    {
        m_platform = TestPlatform::install();
        m_mail = std::make_unique<QTemporaryDir>();
        m_announced.clear();
        LocalAccountOptions options;
        options.mailFolder = m_mail->filePath(QStringLiteral("mail"));
        options.announce = [this](const QString &line) { m_announced.append(line); };
        options.legalBaseUrl = QStringLiteral("https://legal.example.com/quillmereLegal");
        registerLocalAccountFunctions(*m_platform.functions, *m_platform.auth, *m_platform.database, *m_platform.clock,
                                      options);
    }

    void cleanup() { Platform::uninstall(); }

    // What a newcomer does on one machine: register, confirm the address, accept the terms.
    void aNewcomerGetsIn()
    {
        AuthViewModel &session = Platform::current().shared<AuthViewModel>();
        QTRY_VERIFY(!session.isCheckingSession());
        session.startUsernameCheck(QStringLiteral("Newcomer"));
        m_platform.clock->advance(AuthViewModel::usernameCheckDelayMs);
        QTRY_COMPARE(session.usernameAvailability(), UsernameAvailability::Available);

        awaitTask(session.registerAccount(email, password, QStringLiteral("Newcomer"), adultBirthDay(m_platform),
                                          {VehicleCategory::moped}));
        QVERIFY2(session.errorMessage().isEmpty(), qPrintable(session.errorMessage()));
        QVERIFY(session.needsEmailVerification());
        QCOMPARE(m_announced.size(), 1);
        const QUrl link = linkIn(m_announced.first());
        QVERIFY(link.isValid());
        const QStringList files = QDir(m_mail->filePath(QStringLiteral("mail"))).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QFile mail(QDir(m_mail->filePath(QStringLiteral("mail"))).filePath(files.first()));
        QVERIFY(mail.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(mail.readAll()).contains(link.toString(QUrl::FullyEncoded)));

        awaitTask(session.checkEmailVerifiedAndContinue());
        QVERIFY(session.needsEmailVerification());
        awaitTask(session.resendVerificationEmail());
        QCOMPARE(m_announced.size(), 2);
        // Only the latest link counts.
        QVERIFY(!awaitTask(confirmLocalVerificationLink(link, *m_platform.auth, *m_platform.database)));
        QVERIFY(awaitTask(confirmLocalVerificationLink(linkIn(m_announced.last()), *m_platform.auth, *m_platform.database)));
        awaitTask(session.checkEmailVerifiedAndContinue());
        QVERIFY(!session.needsEmailVerification());
        QVERIFY(session.currentUser());
        QCOMPARE(session.currentUser()->username, QStringLiteral("Newcomer"));
        QCOMPARE(session.currentUser()->vehicleCategories, QList<VehicleCategory>{VehicleCategory::moped});

        LegalConsentViewModel consent;
        awaitTask(consent.check(session.currentUser()->uid));
        QVERIFY(consent.consentRequired());
        QCOMPARE(consent.termsUrl(), QUrl(QStringLiteral("https://legal.example.com/quillmereLegal/nutzungsbedingungen")));
        awaitTask(consent.accept(true));
        QVERIFY(!consent.consentRequired());
        QVERIFY(consent.emailUpdates());
        QVERIFY(consent.error().isEmpty());
    }

    void usernamesAreUniqueWhateverTheirCase()
    {
        const QString uid = registerRider(email, QStringLiteral("Rider"));
        m_platform.auth->signOut();
        QCOMPARE(call(QStringLiteral("checkUsernameAvailability"), {{QStringLiteral("username"), QStringLiteral("RIDER")}})
                     .toMap()
                     .value(QStringLiteral("available")),
                 QVariant(false));
        QCOMPARE(failureCode(QStringLiteral("checkUsernameAvailability"), {{QStringLiteral("username"), QStringLiteral("a b")}}),
                 int(BackendCode::InvalidArgument));

        awaitTask(m_platform.auth->createAccount(QStringLiteral("second@example.com"), password));
        QCOMPARE(failureCode(QStringLiteral("createUserProfile"), profileRequest(QStringLiteral("rider"))),
                 int(BackendCode::AlreadyExists));
        QCOMPARE(failureCode(QStringLiteral("updateUsername"), {{QStringLiteral("username"), QStringLiteral("other")}}),
                 int(BackendCode::NotFound));
        call(QStringLiteral("createUserProfile"), profileRequest(QStringLiteral("second")));
        QCOMPARE(failureCode(QStringLiteral("updateUsername"), {{QStringLiteral("username"), QStringLiteral("rIdEr")}}),
                 int(BackendCode::AlreadyExists));
        const QVariantMap renamed = call(QStringLiteral("updateUsername"), {{QStringLiteral("username"), QStringLiteral("Second2")}}).toMap();
        QCOMPARE(renamed.value(QStringLiteral("username")), QVariant(QStringLiteral("Second2")));
        QCOMPARE(renamed.value(QStringLiteral("usernameChangedAtEpochMillis")).toLongLong(), m_platform.clock->nowMs());
        Q_UNUSED(uid);
    }

    void deletionFreesTheNameAndTheAddress()
    {
        const QString uid = registerRider(email, QStringLiteral("Rider"));
        call(QStringLiteral("deleteAccount"));
        QVERIFY(!m_platform.auth->account(uid));
        QVERIFY(!awaitTask(m_platform.database->getDocument(DocumentPath(QStringLiteral("users"), uid))).exists);
        m_platform.auth->signOut();
        registerRider(email, QStringLiteral("Rider"));
    }

    void callsWithoutAnAccountAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"createUserProfile", "resendVerificationEmail", "updateUsername", "deleteAccount",
                                 "getLegalConsent", "acceptLegalTerms"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void callsWithoutAnAccountAreRefused()
    {
        QFETCH(QString, name);
        QCOMPARE(failureCode(name, profileRequest(QStringLiteral("rider"))), int(BackendCode::Unauthenticated));
    }

    void passwordResetMailsOnlyKnownAddresses()
    {
        registerRider(email, QStringLiteral("Rider"));
        m_announced.clear();
        QCOMPARE(call(QStringLiteral("sendPasswordResetEmail"), {{QStringLiteral("email"), QStringLiteral("nobody@example.com")}}),
                 call(QStringLiteral("sendPasswordResetEmail"), {{QStringLiteral("email"), email}}));
        QCOMPARE(m_announced.size(), 1);
        QVERIFY(m_announced.first().contains(email));
    }

    void acceptanceNeedsTheCurrentVersion()
    {
        registerRider(email, QStringLiteral("Rider"));
        const QString version = call(QStringLiteral("getLegalConsent")).toMap().value(QStringLiteral("currentVersion")).toString();
        QCOMPARE(failureCode(QStringLiteral("acceptLegalTerms"), {{QStringLiteral("termsVersion"), QStringLiteral("old")},
                                                                  {QStringLiteral("accepted"), true}}),
                 int(BackendCode::FailedPrecondition));
        QCOMPARE(failureCode(QStringLiteral("acceptLegalTerms"), {{QStringLiteral("termsVersion"), version},
                                                                  {QStringLiteral("accepted"), false}}),
                 int(BackendCode::InvalidArgument));
        QVERIFY(call(QStringLiteral("getLegalConsent")).toMap().value(QStringLiteral("required")).toBool());
    }

    // The person pastes the mailed link into the app's terminal.
    void aPastedLinkConfirmsTheAddress()
    {
        const QString uid = registerRider(email, QStringLiteral("Rider"));
        QStringList replies;
        LocalLinkConsole console(*m_platform.auth, *m_platform.database,
                                 [&replies](const QString &line) { replies.append(line); });
        QVERIFY(!awaitTask(console.handleLine(QStringLiteral("hello"))));
        QVERIFY(replies.isEmpty());
        const QString mailed = m_announced.last();
        QVERIFY(awaitTask(console.handleLine(QStringLiteral("  ") + mailed)));
        QVERIFY(m_platform.auth->account(uid)->emailVerified);
        QVERIFY(!awaitTask(console.handleLine(mailed)));
        QCOMPARE(replies.size(), 2);
    }

    void foreignLinksAreNotConfirmations_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("other scheme") << QStringLiteral("https://verify-email?uid=a&code=b");
        QTest::newRow("no code") << QStringLiteral("quillmere-local://verify-email?uid=a");
        QTest::newRow("path in uid") << QStringLiteral("quillmere-local://verify-email?uid=a%2Fb&code=c");
        QTest::newRow("unknown uid") << QStringLiteral("quillmere-local://verify-email?uid=nobody&code=c");
    }

    void foreignLinksAreNotConfirmations()
    {
        QFETCH(QString, link);
        QVERIFY(!awaitTask(confirmLocalVerificationLink(QUrl(link), *m_platform.auth, *m_platform.database)));
    }
};

QUILLMERE_TEST_GUILESS_MAIN(LocalAccountFunctionsTest)
#include "LocalAccountFunctionsTest.moc"
