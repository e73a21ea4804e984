#pragma once

#include "Settings.h"

#include <QSettings>

// The app's user defaults: one INI file. QSettings' INI format keeps only text and reads "/" in a
// key as a group, so every value is stored as tagged text (SettingsValue) and every key with its
// "/", "\" and "%" escaped; a key and its value come back exactly as they were stored.
class QSettingsStore final : public Settings
{
public:
    // Opens (or later creates) the file at `filePath`. An unreadable file is kept beside it under
    // the suffix ".unreadable" before anything is written over it.
    explicit QSettingsStore(const QString &filePath);

    QVariant value(const QString &key) const override;
    bool setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;
    QStringList keys(const QString &prefix = {}) const override;

private:
    void flush();

    QSettings m_settings;
};
