/*
 * Reaches the platform's function client, turns failed calls into text and reads numbers strictly
 * from loosely typed dictionaries.
 */
#include "HazardCalls.h"

#include "Platform.h"
#include "backend/Backend.h"
#include "backend/BackendError.h"
#include "backend/Functions.h"
#include "text/FeatureText.h"

#include <cmath>

Functions &hazardFunctions()
{
    return *Platform::current().backend().functions;
}

QString describeHazardFailure(const std::exception_ptr &failure)
{
    // Rethrowing is the way to inspect an exception_ptr; `failure` must not be null.
    try {
        std::rethrow_exception(failure);
    } catch (const BackendError &error) {
        return error.message();
    } catch (...) {
        return featureText(QStringLiteral("Unbekannter Fehler."), QStringLiteral("Unknown error."));
    }
}

std::optional<double> hazardNumber(const QVariantMap &dictionary, const QString &key)
{
    const QVariant value = dictionary.value(key);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toDouble();
    case QMetaType::Double:
    case QMetaType::Float:
        if (std::isfinite(value.toDouble()))
            return value.toDouble();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}
