#pragma once

#include "backend/BackendError.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "testing/EventWait.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"

#include <QString>
#include <QVariantMap>

// A fresh test platform with one signed-in rider whose "users/{uid}" document holds `role` ("" for
// none); the partner tests' common start.
struct PartnersFixture
{
    TestPlatform platform;
    QString uid;

    void start(const QString &role, const QString &email = QStringLiteral("admin@example.com"))
    {
        platform = TestPlatform::install();
        uid = awaitTask(platform.auth->createAccount(email, QStringLiteral("secret-123"))).uid;
        QVariantMap user{{QStringLiteral("username"), QStringLiteral("rider")}};
        if (!role.isEmpty())
            user.insert(QStringLiteral("role"), role);
        store(QStringLiteral("users/") + uid, user);
    }

    void store(const QString &path, const QVariantMap &data)
    {
        awaitTask(platform.database->set(DocumentPath::parse(path), data));
    }

    QVariantMap read(const QString &path)
    {
        return awaitTask(platform.database->getDocument(DocumentPath::parse(path))).data;
    }

    // Answers `name` with `answer` and nothing else.
    void answer(const QString &name, const QVariant &answer)
    {
        platform.functions->setHandler(name, LocalFunctions::PlainHandler([answer](const QVariantMap &, const CallContext &) {
                                           return answer;
                                       }));
    }

    // Refuses `name` with `message`.
    void refuse(const QString &name, const QString &message)
    {
        platform.functions->setHandler(name, LocalFunctions::PlainHandler([message](const QVariantMap &, const CallContext &) -> QVariant {
                                           throw BackendError(ErrorDomain::functions, BackendCode::PermissionDenied, message);
                                       }));
    }

    QList<RecordedCall> calls(const QString &name) const { return platform.functions->callsTo(name); }
};

// Serves events until `done` holds or a second passed of the time the process could run (at most
// ten on the wall clock).
template<typename Predicate>
bool waitUntil(Predicate done)
{
    return serveEventsUntil(done, 1000, 20);
}
