/*
 * Sets up a local chat backend for tests and lets plain test code drive its asynchronous calls,
 * with awaitTask running a task to its end. Access rules sit on the database of the current
 * platform's backend, while the helpers read and write documents through platform.database
 * directly. A platform must therefore be installed before installChatBackend runs.
 */
#include "ChatFixtures.h"

#include "localserver/LocalChatFunctions.h"
#include "localserver/LocalChatRules.h"
#include "localserver/LocalModerationFunctions.h"
#include "repository/ChatGroupRepository.h"

#include "backend/BackendError.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/RuledDocumentDatabase.h"
#include "testing/TestClock.h"

#include <QCoreApplication>

namespace chatfixtures {

RuledDocumentDatabase &clientRules()
{
    // The reference cast throws std::bad_cast when the installed backend uses another database
    // type.
    return dynamic_cast<RuledDocumentDatabase &>(*Platform::current().backend().database);
}

void installChatBackend(TestPlatform &platform)
{
    registerLocalChatRules(clientRules(), *platform.database, *platform.clock);
    registerLocalChatFunctions(*platform.functions, *platform.database, *platform.clock);
    registerLocalModerationFunctions(*platform.functions, *platform.database, *platform.clock);
}

QString addChatRider(TestPlatform &platform, const QString &username, QVariantMap extra)
{
    // switchTo rebuilds this address and password from the username, so the two places must stay
    // alike.
    const QString uid =
        awaitTask(platform.auth->createAccount(username + QStringLiteral("@example.com"), QStringLiteral("secret-123"))).uid;
    QVariantMap data{{QStringLiteral("username"), username}, {QStringLiteral("isVerified"), false}};
    // Inserted last so that extra wins: an isVerified of true in it replaces the false above.
    data.insert(extra);
    awaitTask(platform.database->set(DocumentPath(QStringLiteral("users"), uid), data));
    return uid;
}

void switchTo(TestPlatform &platform, const QString &username)
{
    platform.auth->signOut();
    awaitTask(platform.auth->signInWithPassword(username + QStringLiteral("@example.com"), QStringLiteral("secret-123")));
}

QVariantMap documentAt(TestPlatform &platform, const QString &path)
{
    return awaitTask(platform.database->getDocument(DocumentPath::parse(path))).data;
}

bool documentExists(TestPlatform &platform, const QString &path)
{
    return awaitTask(platform.database->getDocument(DocumentPath::parse(path))).exists;
}

void settle()
{
    // One pass may queue further events, hence several; processEvents does not wait for timers
    // that are not yet due.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::optional<ChatGroupError::Kind> groupErrorOf(QCoro::Task<> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const ChatGroupError &error) {
        return error.kind();
    } catch (...) {
    }
    return std::nullopt;
}

QCoro::Task<> createOnly(QString name, QStringList members)
{
    co_await ChatGroupRepository().createGroup(std::move(name), std::move(members));
}

bool isDenied(QCoro::Task<> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const BackendError &error) {
        // Other backend errors give false, but an exception of another type leaves this function,
        // unlike in groupErrorOf.
        return error.is(ErrorDomain::database, BackendCode::PermissionDenied);
    }
    return false;
}

} // namespace chatfixtures
