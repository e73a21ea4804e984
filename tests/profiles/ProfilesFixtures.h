#pragma once

#include "DatabaseTestSupport.h"
#include "testing/TaskProbe.h"
#include "testing/TestPlatform.h"

#include <QString>
#include <QVariantMap>

// Riders and their documents on a test platform's local backend.
namespace profilesfixtures {

inline const QString password = QStringLiteral("secret-123");

// Creates an account (which signs it in) with a rider document: `username`, both counters 0.
QString addRider(TestPlatform &platform, const QString &username, QVariantMap extra = {});
// Signs the rider of `username` in (see addRider: the e-mail is "<username>@example.com").
void signInAs(TestPlatform &platform, const QString &username);
QVariantMap stored(TestPlatform &platform, const QString &path);
bool exists(TestPlatform &platform, const QString &path);
qint64 counter(TestPlatform &platform, const QString &uid, const QString &field);

} // namespace profilesfixtures
