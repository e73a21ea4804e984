#pragma once

#include "LegalConsentState.h"

#include <QString>
#include <QVariantMap>
#include <qcorotask.h>

// The consent server functions. Requests never name the rider: the backend knows the caller.
class LegalConsentRepository
{
public:
    // Calls `name` with `payload`; the answer's dictionary, or an empty one when the answer is none.
    static QCoro::Task<QVariantMap> call(QString name, QVariantMap payload);

    static QCoro::Task<LegalConsentState> fetch();
    static QCoro::Task<LegalConsentState> accept(QString version, bool emailUpdates);
    static QCoro::Task<> setEmailUpdates(bool enabled);
};
