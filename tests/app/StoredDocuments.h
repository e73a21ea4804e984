#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The documents of a closed document store (the LevelDB folder the app's backend keeps them in),
// of every collection, whose path or stored fields hold `text`, as paths ("users/u1/garage/v1").
// Reads the store as it lies on disk, so that a collection nobody has named yet is searched too.
// Fails the running test, and answers nothing, when the store cannot be opened.
QStringList storedDocumentsHolding(const QString &folder, const QByteArray &text);
