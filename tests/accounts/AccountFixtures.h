#pragma once

#include "testing/TestPlatform.h"

#include <QString>
#include <QVariantMap>

// Accounts and rider documents on a test platform's local backend.
namespace fixtures {

inline const QString password = QStringLiteral("secret123");

// Creates an e-mail account (signed in afterwards) and returns its uid.
QString createPasswordAccount(TestPlatform &platform, const QString &email, bool verified);
// Signs in the local Google test account and returns its uid.
QString signInWithGoogle(TestPlatform &platform);
// Stores the rider document "users/{uid}" with `fields` (a username and the e-mail by default).
void storeProfile(TestPlatform &platform, const QString &uid, QVariantMap fields = {});
// The stored fields of "users/{uid}"; empty when there is no document.
QVariantMap storedProfile(TestPlatform &platform, const QString &uid);
// Answers the server function `name` after `delayMs` of test-clock time with `answer`.
void answerLater(TestPlatform &platform, const QString &name, qint64 delayMs, QVariant answer);

} // namespace fixtures
