#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// A small secret in a file that only its owner may read or write (mode 0600 from the first byte
// on). Returns the file's bytes when it holds exactly `length` of them and nobody else may read it;
// creates it with `make()` when it does not exist. Empty on any failure, so a secret is never used
// from a file that others could have read.
QByteArray readOrCreateOwnerOnlyFile(const QString &path, int length, const std::function<QByteArray()> &make);
