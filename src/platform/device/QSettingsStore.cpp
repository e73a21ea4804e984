#include "QSettingsStore.h"

#include "SettingsValue.h"
#include "core/PrivateFiles.h"

#include <QLoggingCategory>

#include <QSettings>

#include <algorithm>
#include <utility>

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

} // namespace

QSettingsStore::QSettingsStore(const QString &filePath) : QSettingsStore(filePath, Options{}) {}

QSettingsStore::QSettingsStore(const QString &filePath, Options options)
    : m_filePath(filePath), m_beforeWrite(std::move(options.beforeWrite)),
      m_writer([this] { return save(); }, options.settle)
{
    // A twin a killed write left may hold what a rider's deletion removed since.
    removeLeftoverTwins(filePath);
    const QSettings file(filePath, QSettings::IniFormat);
    bool whole = file.status() != QSettings::FormatError;
    for (const QString &key : file.allKeys()) {
        const QVariant stored = file.value(key);
        std::optional<QVariant> decoded;
        if (stored.typeId() == QMetaType::QString)
            decoded = SettingsValue::decode(stored.toString());
        // A key with "/" was not written by this store: the file puts it in a group of its own.
        whole = whole && decoded && !key.contains(u'/');
        m_entries.insert(key, decoded ? Entry{*decoded, true} : Entry{stored, false});
    }
    // What QSettings could not parse it drops at the next write, so the file is kept as it was first.
    // A damaged group header ("[Genfral]") reads without a format error but hides every key below
    // it; a damaged value reads as missing. Either way the file is not what this store wrote.
    if (!whole) {
        const QString keptPath = keepDamagedCopy(filePath, QStringLiteral(".unreadable"));
        qCWarning(lcSettings) << "settings file" << filePath << "is not readable in full;"
                              << (keptPath.isEmpty() ? QStringLiteral("no copy could be kept")
                                                     : QStringLiteral("a copy is kept at ") + keptPath);
    }
}

// The writer, the first member to go, writes what is unsaved before its thread ends.
QSettingsStore::~QSettingsStore() = default;

QVariant QSettingsStore::value(const QString &key) const
{
    Entry entry;
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_entries.constFind(storedKey(key));
        if (found == m_entries.cend())
            return {};
        entry = *found;
    }
    if (entry.readable)
        return entry.value;
    // Left in place: a later write of the key replaces it, and nothing else is lost meanwhile.
    qCWarning(lcSettings) << "settings value under" << key << "is not readable and counts as missing";
    return {};
}

bool QSettingsStore::setValue(const QString &key, const QVariant &value)
{
    if (!SettingsValue::isValidKey(key))
        return false;
    auto kept = SettingsValue::normalized(value);
    if (!kept)
        return false;
    {
        const std::lock_guard lock(m_mutex);
        m_entries.insert(storedKey(key), Entry{std::move(*kept), true});
    }
    m_writer.changed();
    return true;
}

void QSettingsStore::remove(const QString &key)
{
    if (!SettingsValue::isValidKey(key))
        return;
    {
        const std::lock_guard lock(m_mutex);
        if (m_entries.remove(storedKey(key)) == 0)
            return;
    }
    m_writer.changed();
}

QStringList QSettingsStore::keys(const QString &prefix) const
{
    QStringList found;
    {
        const std::lock_guard lock(m_mutex);
        for (auto it = m_entries.keyBegin(); it != m_entries.keyEnd(); ++it) {
            QString key = keyFromStored(*it);
            if (key.startsWith(prefix))
                found.append(std::move(key));
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

bool QSettingsStore::flush()
{
    return m_writer.flush();
}

// On the writer's thread. The file is written whole through QSettings, which puts a new file in
// place in one step: a crash during the write leaves the file of the write before.
bool QSettingsStore::save()
{
    Entries entries;
    {
        const std::lock_guard lock(m_mutex);
        entries = m_entries;
    }
    if (m_beforeWrite)
        m_beforeWrite();
    QSettings file(m_filePath, QSettings::IniFormat);
    file.clear();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        file.setValue(it.key(), it->readable ? QVariant(SettingsValue::encode(it->value)) : it->value);
    file.sync();
    if (file.status() == QSettings::AccessError) {
        qCWarning(lcSettings) << "settings file" << m_filePath
                              << "could not be written; the change holds until the app ends";
        return false;
    }
    return true;
}
