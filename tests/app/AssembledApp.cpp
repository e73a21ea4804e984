#include "AssembledApp.h"

#include "Platform.h"
#include "backend/Functions.h"
#include "backend/local/LocalAuth.h"
#include "testing/TestClock.h"
#include "testing/TaskProbe.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

AppPlatform installAssembledApp(const QString &dataFolder, TestPlatform &devices)
{
    Platform::Services services;
    devices = fillTestDevices(services);
    AppBackendOptions options;
    options.passwordIterations = 1000;
    AppPlatform app = assembleAppPlatform(dataFolder, std::move(services), options);
    Platform::install(std::move(app.platform));
    return app;
}

void closeAssembledApp(AppPlatform &app)
{
    if (!Platform::isInstalled())
        return;
    app.videoHost.reset();
    app.pushes.reset();
    app.gifs.reset();
    app.documents.reset();
    Platform::uninstall();
}

QString registerAssembledRider(AppPlatform &app, const TestPlatform &devices, const QString &email,
                               const QString &password, const QString &username)
{
    const QString uid = awaitTask(app.auth->createAccount(email, password)).uid;
    app.auth->markEmailVerified(uid);
    // The birth date is sent as days since 1970-01-01, counted from the test clock: a clock on
    // 2024-05-10 gives 1994-05-10, day 8895.
    const QDate today = QDateTime::fromMSecsSinceEpoch(devices.clock->nowMs(), QTimeZone::utc()).date();
    awaitTask(Platform::current().backend().functions->call(
        QStringLiteral("createUserProfile"),
        {{QStringLiteral("username"), username},
         {QStringLiteral("birthDateEpochDay"), QDate(1970, 1, 1).daysTo(today.addYears(-30))}}));
    app.auth->signOut();
    return uid;
}
