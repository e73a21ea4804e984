#include "QSettingsStore.h"

#include "SettingsValue.h"
#include "core/PrivateFiles.h"

#include <QLoggingCategory>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcSettings, "quillmere.platform")

// QSettings turns "/" and "\" into group separators (and drops doubled or leading ones), so they are
// escaped, and "%" with them so that the escape reads back unambiguously.
QString storedKey(const QString &key)
{
    QString escaped;
    escaped.reserve(key.size());
    for (const QChar ch : key) {
        if (ch == u'%')
            escaped += QLatin1String("%25");
        else if (ch == u'/')
            escaped += QLatin1String("%2F");
        else if (ch == u'\\')
            escaped += QLatin1String("%5C");
        else
            escaped += ch;
    }
    return escaped;
}

QString keyFromStored(const QString &stored)
{
    QString key;
    key.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QStringView escape = QStringView(stored).mid(i, 3);
        if (escape == QLatin1String("%25")) {
            key += u'%';
            i += 2;
        } else if (escape == QLatin1String("%2F")) {
            key += u'/';
            i += 2;
        } else if (escape == QLatin1String("%5C")) {
            key += u'\\';
            i += 2;
        } else {
            key += stored.at(i);
        }
    }
    return key;
}

bool isReadable(const QVariant &stored)
{
    return stored.typeId() == QMetaType::QString && SettingsValue::decode(stored.toString()).has_value();
}

} // namespace

QSettingsStore::QSettingsStore(const QString &filePath) : m_settings(filePath, QSettings::IniFormat)
{
    // QSettings reads the file on first use and only then knows whether it could; what it could not
    // read it would drop at the next write, so the file is kept as it was before that happens.
    // A damaged group header ("[Genfral]") reads without a format error but hides every key below
    // it; a damaged value reads as missing. Either way the file is not what this store wrote.
    const QStringList stored = m_settings.allKeys();
    const bool whole = m_settings.status() != QSettings::FormatError
                       && std::all_of(stored.cbegin(), stored.cend(), [this](const QString &key) {
                              return !key.contains(u'/') && isReadable(m_settings.value(key));
                          });
    if (!whole) {
        const QString keptPath = keepDamagedCopy(filePath, QStringLiteral(".unreadable"));
        qCWarning(lcSettings) << "settings file" << filePath << "is not readable in full;"
                              << (keptPath.isEmpty() ? QStringLiteral("no copy could be kept")
                                                     : QStringLiteral("a copy is kept at ") + keptPath);
    }
}

QVariant QSettingsStore::value(const QString &key) const
{
    const QVariant stored = m_settings.value(storedKey(key));
    if (!stored.isValid())
        return {};
    if (stored.typeId() == QMetaType::QString) {
        if (auto decoded = SettingsValue::decode(stored.toString()))
            return *decoded;
    }
    // Left in place: a later write of the key replaces it, and nothing else is lost meanwhile.
    qCWarning(lcSettings) << "settings value under" << key << "is not readable and counts as missing";
    return {};
}

bool QSettingsStore::setValue(const QString &key, const QVariant &value)
{
    if (!SettingsValue::isValidKey(key))
        return false;
    const auto kept = SettingsValue::normalized(value);
    if (!kept)
        return false;
    m_settings.setValue(storedKey(key), SettingsValue::encode(*kept));
    flush();
    return true;
}

void QSettingsStore::remove(const QString &key)
{
    if (!SettingsValue::isValidKey(key))
        return;
    m_settings.remove(storedKey(key));
    flush();
}

QStringList QSettingsStore::keys(const QString &prefix) const
{
    QStringList found;
    for (const QString &stored : m_settings.allKeys()) {
        QString key = keyFromStored(stored);
        if (key.startsWith(prefix))
            found.append(std::move(key));
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Written at once, as the phone's store would keep a value that the app wrote just before a crash.
void QSettingsStore::flush()
{
    m_settings.sync();
    if (m_settings.status() == QSettings::AccessError)
        qCWarning(lcSettings) << "settings file" << m_settings.fileName()
                              << "could not be written; the change holds until the app ends";
}
