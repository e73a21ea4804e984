#pragma once

#include <QString>
#include <QVariantMap>

#include <exception>
#include <optional>

class Functions;

// What the hazard screens' models share about their server calls and answers.

// The callable-function client of the installed platform.
Functions &hazardFunctions();
// The text a rider sees for a failed call: the client's description, or a generic text.
QString describeHazardFailure(const std::exception_ptr &failure);
// A number (integer or finite floating-point value) under `key`; flags and text are none.
std::optional<double> hazardNumber(const QVariantMap &dictionary, const QString &key);
