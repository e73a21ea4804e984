#pragma once

#include <QString>
#include <QVariantMap>
#include <qcorotask.h>

// The one way the safety features (and a few screens elsewhere) reach the backend's callable server
// functions of region "europe-west3". It holds no state: every call goes to the installed
// platform's functions client, so a fresh test platform brings a fresh client.
class SafetyViewModel
{
public:
    // Calls the server function `name` with `payload`. Returns the answer when it is a dictionary,
    // otherwise (none, a list, a number, a text) an empty dictionary. A failure is thrown unchanged
    // (BackendError of ErrorDomain::functions): no retry, no translation. Main thread only.
    static QCoro::Task<QVariantMap> call(QString name, QVariantMap payload);
};
