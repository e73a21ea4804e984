#pragma once

#include "LatestStateWriter.h"
#include "Settings.h"

#include <QMap>

#include <chrono>
#include <functional>
#include <mutex>

// The app's user defaults: one INI file. QSettings' INI format keeps only text and reads "/" in a
// key as a group, so every value is stored as tagged text (SettingsValue) and every key with its
// "/", "\" and "%" escaped; a key and its value come back exactly as they were stored.
//
// As a phone's store does, it keeps the values in memory: a read is answered at once and a write
// returns at once, while a thread of its own writes the file (a new file put in place in one step)
// shortly after a change, a burst of changes in one write. A crash loses at most the changes of that
// short while; ending the store (the app's normal end) writes what is unsaved first.
class QSettingsStore final : public Settings
{
public:
    struct Options
    {
        // How long the writer waits after a first unsaved change for more before it writes.
        std::chrono::milliseconds settle{200};
        // Called on the writing thread before each write of the file (tests count and hold writes).
        std::function<void()> beforeWrite;
    };

    // Reads the file at `filePath` (a missing one is created at the first change). An unreadable file
    // is kept beside it under the suffix ".unreadable" before anything is written over it.
    explicit QSettingsStore(const QString &filePath);
    QSettingsStore(const QString &filePath, Options options);
    // Writes what is unsaved before it returns.
    ~QSettingsStore() override;

    QVariant value(const QString &key) const override;
    bool setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;
    QStringList keys(const QString &prefix = {}) const override;

    // Waits until every change made so far is in the file; false when it could not be written.
    bool flush();

private:
    // One value under its key in the file: a value this store keeps, or what the file held under a
    // key whose value it cannot read, written back unchanged.
    struct Entry
    {
        QVariant value;
        bool readable = true;
    };
    using Entries = QMap<QString, Entry>;

    bool save();

    const QString m_filePath;
    const std::function<void()> m_beforeWrite;
    // The values by the key the file holds them under, read and changed under the lock. The writer
    // holds the lock only to take a snapshot, which shares the map until the next change copies it.
    mutable std::mutex m_mutex;
    Entries m_entries;
    LatestStateWriter m_writer;
};
