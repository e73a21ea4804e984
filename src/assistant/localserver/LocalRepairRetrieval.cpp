#include "LocalRepairRetrieval.h"

#include "text/DictionaryReaders.h"

#include <QRegularExpression>

#include <algorithm>

namespace LocalRetrieval {

QSet<QString> words(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    static const QSet<QString> fillers{QStringLiteral("dass"), QStringLiteral("eine"), QStringLiteral("einen"),
                                       QStringLiteral("einem"), QStringLiteral("nicht"), QStringLiteral("wird"),
                                       QStringLiteral("oder"), QStringLiteral("auch"), QStringLiteral("noch"),
                                       QStringLiteral("beim"), QStringLiteral("nach"), QStringLiteral("immer"),
                                       QStringLiteral("mein"), QStringLiteral("meine"), QStringLiteral("meinem"),
                                       QStringLiteral("habe"), QStringLiteral("kann"), QStringLiteral("what"),
                                       QStringLiteral("with"), QStringLiteral("from"), QStringLiteral("when"),
                                       QStringLiteral("that"), QStringLiteral("this"), QStringLiteral("does"),
                                       QStringLiteral("have"), QStringLiteral("your")};
    QSet<QString> result;
    for (const QString &word : text.toLower().split(separators, Qt::SkipEmptyParts)) {
        if (word.size() >= 4 && !fillers.contains(word))
            result.insert(word);
    }
    return result;
}

int score(const QVariantMap &entry, const QSet<QString> &questionWords, const Vehicle &vehicle)
{
    const QString haystack = str(entry, QStringLiteral("title")).value_or(QString()) + QLatin1Char(' ')
                             + str(entry, QStringLiteral("description")).value_or(QString()) + QLatin1Char(' ')
                             + str(entry, QStringLiteral("errorCode")).value_or(QString());
    const QSet<QString> entryWords = words(haystack);
    int shared = 0;
    for (const QString &word : questionWords) {
        if (entryWords.contains(word))
            ++shared;
    }
    if (shared == 0)
        return 0;
    const auto same = [&entry](const QString &key, const QString &value) {
        return !value.isEmpty() && str(entry, key).value_or(QString()).compare(value, Qt::CaseInsensitive) == 0;
    };
    int total = shared * 4;
    if (!vehicle.category.isEmpty() && str(entry, QStringLiteral("vehicleCategory")) == vehicle.category)
        total += 2;
    if (same(QStringLiteral("brand"), vehicle.brand))
        total += 1;
    if (same(QStringLiteral("model"), vehicle.model))
        total += 1;
    return total;
}

QList<Match> bestEntries(const QList<QVariantMap> &entries, const QString &question, const Vehicle &vehicle, int count)
{
    const QSet<QString> questionWords = words(question);
    QList<Match> matches;
    for (const QVariantMap &entry : entries) {
        const int entryScore = score(entry, questionWords, vehicle);
        if (entryScore > 0)
            matches.append({entryScore, entry});
    }
    std::stable_sort(matches.begin(), matches.end(), [](const Match &a, const Match &b) { return a.score > b.score; });
    if (matches.size() > count)
        matches.resize(std::max(count, 0));
    return matches;
}

QStringList steps(const QVariantMap &entry)
{
    QStringList result;
    const QVariant stored = entry.value(QStringLiteral("solutionSteps"));
    if (stored.typeId() != QMetaType::QVariantList)
        return result;
    for (const QVariant &step : stored.toList()) {
        if (step.typeId() == QMetaType::QString)
            result.append(step.toString());
    }
    return result;
}

} // namespace LocalRetrieval
