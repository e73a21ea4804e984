#pragma once

#include "localserver/LocalHazardFunctions.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFileStorage.h"
#include "backend/local/LocalFunctions.h"
#include "testing/FakeLocationService.h"
#include "testing/TaskProbe.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

// A fresh platform with the hazard functions on its embedded backend, riders to sign in, and a
// rider's position the device reports at once. Uninstalls the platform when it goes.
struct HazardFixture
{
    TestPlatform p = TestPlatform::install();

    explicit HazardFixture(int schemaVersion = 2)
    {
        registerLocalHazardFunctions(*p.functions, *p.database, *p.storage, *p.clock, schemaVersion);
        p.location->presetAuthorization(LocationService::Authorization::AuthorizedWhenInUse);
    }

    ~HazardFixture() { Platform::uninstall(); }

    // A signed-in rider with the given role ("MEMBER", "MODERATOR", "ADMIN"); the last one made is
    // signed in.
    QString signUp(const QString &email, const QString &role = QStringLiteral("MEMBER"))
    {
        const QString uid = awaitTask(p.auth->createAccount(email, QStringLiteral("secret123"))).uid;
        awaitTask(p.database->set(DocumentPath(QStringLiteral("users"), uid), {{QStringLiteral("role"), role}}));
        return uid;
    }

    void signIn(const QString &email) { awaitTask(p.auth->signInWithPassword(email, QStringLiteral("secret123"))); }

    // The device answers every position request at once with this fix, measured now.
    LocationFix standAt(double latitude, double longitude, double speed = 0, double accuracy = 5)
    {
        const LocationFix fix = p.location->fixNow(latitude, longitude, accuracy, speed);
        p.location->setRequestAnswer(LocationOutcome(fix));
        return fix;
    }

    QVariant call(const QString &name, const QVariantMap &request = {})
    {
        return awaitTask(p.functions->call(name, request));
    }

    BackendCode refusal(const QString &name, const QVariantMap &request = {})
    {
        try {
            call(name, request);
        } catch (const BackendError &error) {
            return static_cast<BackendCode>(error.code());
        }
        return BackendCode::Ok;
    }

    static QVariantMap at(double latitude, double longitude)
    {
        return {{QStringLiteral("latitude"), latitude}, {QStringLiteral("longitude"), longitude},
                {QStringLiteral("accuracy"), 5.0}, {QStringLiteral("capturedAt"), 0.0}};
    }

    // A category report by the signed-in rider, standing, at the position.
    QString report(const QString &category, double latitude, double longitude)
    {
        return call(QStringLiteral("submitHazardReport"),
                    {{QStringLiteral("category"), category}, {QStringLiteral("location"), at(latitude, longitude)},
                     {QStringLiteral("speedMps"), 0.0}})
            .toMap()
            .value(QStringLiteral("id"))
            .toString();
    }

    QVariantList nearby(double latitude, double longitude)
    {
        return call(QStringLiteral("getHazardReports"),
                    {{QStringLiteral("location"), at(latitude, longitude)}, {QStringLiteral("speedMps"), 0.0}})
            .toMap()
            .value(QStringLiteral("reports"))
            .toList();
    }
};
