/*
 * Finds a text by asking the Qt translators of one language in turn and taking the first answer
 * that is not empty. The first lookup() loads the tables of both languages through allTables();
 * later calls only read that map. tableLanguage() folds any device language onto the two names the
 * map is keyed by, so its result is what lookup() expects.
 */
#include "StringTables.h"

#include <QDir>
#include <QTranslator>

#include <map>
#include <memory>
#include <vector>

namespace {

using Tables = std::vector<std::unique_ptr<QTranslator>>;

Tables load(const QString &tableLanguage)
{
    Tables tables;
    const QDir folder(QStringLiteral(":/i18n"));
    // Sorting by name fixes the order in which lookup() asks, so the earlier file wins when two
    // hold the same key.
    const QStringList files = folder.entryList({QStringLiteral("*_%1.qm").arg(tableLanguage)}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        auto table = std::make_unique<QTranslator>();
        if (table->load(folder.filePath(file)))
            tables.push_back(std::move(table));
    }
    return tables;
}

const std::map<QString, Tables> &allTables()
{
    // A local static is initialised once even when several threads arrive together; the others
    // wait for it.
    static const std::map<QString, Tables> tables = [] {
        std::map<QString, Tables> loaded;
        for (const QString &language : {QStringLiteral("de"), QStringLiteral("en")})
            loaded.emplace(language, load(language));
        return loaded;
    }();
    return tables;
}

} // namespace

namespace StringTables {

QString tableLanguage(const QString &languageCode)
{
    return languageCode == QLatin1String("de") ? QStringLiteral("de") : QStringLiteral("en");
}

std::optional<QString> lookup(const QString &tableLanguage, const QString &key, int count)
{
    const auto found = allTables().find(tableLanguage);
    if (found == allTables().end())
        return std::nullopt;
    const QByteArray source = key.toUtf8();
    for (const auto &table : found->second) {
        // An untranslated message is not written into a compiled table, so an empty answer always
        // means that this table has no entry.
        const QString entry = table->translate(context, source.constData(), nullptr, count);
        if (!entry.isEmpty())
            return entry;
    }
    return std::nullopt;
}

} // namespace StringTables
