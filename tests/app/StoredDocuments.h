#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The documents of a closed document store (the LevelDB folder the app's backend keeps them in),
// of every collection, whose path or stored fields hold `text`, as paths ("users/u1/garage/v1").
// Reads the store as it lies on disk, so that a collection nobody has named yet is searched too.
// Fails the running test, and answers nothing, when the store cannot be opened.
QStringList storedDocumentsHolding(const QString &folder, const QByteArray &text);

// The files of a document store's folder (its tables, write logs, manifest and LevelDB's own log)
// whose bytes hold `text` as it is, by name. Tables compress their blocks, so a text they hold may
// be missed there; the write logs hold every recent write as it was given.
QStringList storeFilesHolding(const QString &folder, const QByteArray &text);
