#pragma once

#include "backend/BackendError.h"

// A failure of the document database, in its error domain.
inline BackendError databaseError(BackendCode code, const QString &message)
{
    return BackendError(ErrorDomain::database, code, message);
}
