#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// Small JSON documents of the local backend, written so that a crash leaves the old or the new
// file, never half of one.

// The object stored at `path`: an empty object when the file does not exist, none (with `error`
// set) when it cannot be read or is no JSON object.
std::optional<QJsonObject> readJsonObject(const QString &path, QString *error);
// Replaces the file at `path`, creating its folder; false (with `error` set) when it failed.
bool writeJsonObject(const QString &path, const QJsonObject &object, QString *error);
