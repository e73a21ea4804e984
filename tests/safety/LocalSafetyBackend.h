#pragma once

#include "localserver/LocalSafetyFunctions.h"

#include "backend/BackendError.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "backend/database/DocumentPath.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

// The safety functions on a fresh test platform's embedded backend, with the mails and pushes they
// send kept for the test, and riders who sign in and out by address.
struct LocalSafetyBackend
{
    struct Push
    {
        QString recipientUid;
        QVariantMap payload;
        PushTerms terms;
    };

    TestPlatform p;
    std::shared_ptr<QStringList> mails = std::make_shared<QStringList>();
    std::shared_ptr<QList<Push>> pushes = std::make_shared<QList<Push>>();
    // The store the functions use.
    DocumentDatabase *store = nullptr;

    // `storeFor`, when given, makes the store the functions use around the platform's clock; the
    // platform's own database otherwise.
    void setUp(bool fallDetectionEnabled = true, std::function<DocumentDatabase &(TestPlatform &)> storeFor = {})
    {
        p = TestPlatform::install();
        p.setLanguage(QStringLiteral("en"));
        LocalSafetyOptions options;
        options.announce = [mails = mails](const QString &line) { mails->append(line); };
        options.push = [pushes = pushes](const QString &uid, const QVariantMap &payload, const PushTerms &terms) {
            pushes->append({uid, payload, terms});
        };
        options.adminDefaults.autoDetectionEnabled = fallDetectionEnabled;
        store = storeFor ? &storeFor(p) : p.database;
        registerLocalSafetyFunctions(*p.functions, *p.auth, *store, *p.clock, std::move(options));
    }

    // A new rider with a verified address, signed in.
    QString rider(const QString &email)
    {
        const QString uid = awaitTask(p.auth->createAccount(email, QStringLiteral("secret-123"))).uid;
        p.auth->markEmailVerified(uid);
        awaitTask(p.auth->reload());
        return uid;
    }

    void signIn(const QString &email)
    {
        p.auth->signOut();
        awaitTask(p.auth->signInWithPassword(email, QStringLiteral("secret-123")));
    }

    QVariantMap call(const QString &name, const QVariantMap &request = {})
    {
        const QVariant answer = awaitTask(p.functions->call(name, request));
        return answer.toMap();
    }

    // The code of a refused call; Ok when it was answered.
    BackendCode refusal(const QString &name, const QVariantMap &request = {})
    {
        try {
            awaitTask(p.functions->call(name, request));
        } catch (const BackendError &error) {
            return BackendCode(error.code());
        }
        return BackendCode::Ok;
    }

    // The last local link announced whose address starts with `prefix`.
    QUrl lastLink(const QString &prefix) const
    {
        for (qsizetype i = mails->size() - 1; i >= 0; --i) {
            const qsizetype at = mails->at(i).indexOf(prefix);
            if (at >= 0)
                return QUrl(mails->at(i).mid(at).section(QLatin1Char(' '), 0, 0), QUrl::StrictMode);
        }
        return {};
    }

    QString open(const QUrl &link) { return awaitTask(openLocalSafetyLink(link, *store, *p.clock)); }

    // The signed-in rider's pass complete, with `contactEmail` invited and confirmed.
    void completePass(const QString &contactEmail, bool consent = true)
    {
        call(QStringLiteral("saveSafetyPass"),
             {{QStringLiteral("firstName"), QStringLiteral("Mara")}, {QStringLiteral("lastName"), QStringLiteral("Lindqvist")}});
        call(QStringLiteral("inviteSafetyContact"), {{QStringLiteral("email"), contactEmail}});
        open(lastLink(localContactLinkPrefix));
        if (consent)
            call(QStringLiteral("saveSafetyPreferences"), {{QStringLiteral("autoOptIn"), false},
                                                           {QStringLiteral("fallDetectionOptIn"), true},
                                                           {QStringLiteral("consentVersion"), QStringLiteral("safety-de-v2")}});
    }
};
