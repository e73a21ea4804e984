#pragma once

#include "LocalFunctions.h"
#include "backend/BackendError.h"

#include <QString>

// How an embedded server function says no, as the hosted backend's functions do. Shared by the
// handlers of every subsystem's localserver/ folder.

// The error a handler throws to refuse a call: it reaches the caller with `code` and `message`.
BackendError refuse(BackendCode code, const QString &message);

// The caller's uid; refuses a call made while nobody is signed in (Unauthenticated).
QString requireCaller(const CallContext &context);
