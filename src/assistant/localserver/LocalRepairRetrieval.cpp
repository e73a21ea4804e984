#include "LocalRepairRetrieval.h"

#include "RepairWordForms.h"

#include "text/DictionaryReaders.h"

#include <QRegularExpression>

#include <algorithm>

namespace LocalRetrieval {

QSet<QString> tokens(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    const QStringList parts = text.toLower().split(separators, Qt::SkipEmptyParts);
    return QSet<QString>(parts.begin(), parts.end());
}

Question readQuestion(const QString &text)
{
    Question question;
    question.tokens = tokens(text);
    for (const QString &token : std::as_const(question.tokens)) {
        const QStringList stems = WordForms::meanings(token);
        // "Bremse" and "Bremsen" in one question are one word.
        if (!stems.isEmpty() && !question.words.contains(stems))
            question.words.append(stems);
    }
    return question;
}

namespace {

QStringList entryStems(const QVariantMap &entry, const QString &key)
{
    QStringList result;
    for (const QString &token : tokens(str(entry, key).value_or(QString()))) {
        const QString stem = WordForms::tellingStem(token);
        if (!stem.isEmpty())
            result.append(stem);
    }
    return result;
}

bool holdsAForm(const QStringList &entryWords, const QStringList &questionStems)
{
    return std::any_of(entryWords.begin(), entryWords.end(), [&questionStems](const QString &entryWord) {
        return std::any_of(questionStems.begin(), questionStems.end(),
                           [&entryWord](const QString &stem) { return WordForms::sameWord(stem, entryWord); });
    });
}

} // namespace

int score(const QVariantMap &entry, const Question &question, const Vehicle &vehicle)
{
    const QStringList title = entryStems(entry, QStringLiteral("title"));
    const QStringList description = entryStems(entry, QStringLiteral("description"));
    int total = 0;
    for (const QStringList &stems : question.words) {
        if (holdsAForm(title, stems))
            total += titleWeight;
        else if (holdsAForm(description, stems))
            total += descriptionWeight;
    }
    // An error code is short ("E10"), so it is compared as a token of its own.
    const QString code = str(entry, QStringLiteral("errorCode")).value_or(QString()).toLower();
    if (code.size() >= 2 && question.tokens.contains(code))
        total += codeWeight;
    if (total == 0)
        return 0;
    const auto same = [&entry](const QString &key, const QString &value) {
        return !value.isEmpty() && str(entry, key).value_or(QString()).compare(value, Qt::CaseInsensitive) == 0;
    };
    if (!vehicle.category.isEmpty() && str(entry, QStringLiteral("vehicleCategory")) == vehicle.category)
        total += vehicleWeight;
    if (same(QStringLiteral("brand"), vehicle.brand)) {
        total += vehicleWeight;
        if (same(QStringLiteral("model"), vehicle.model))
            total += vehicleWeight;
    }
    return total;
}

QList<Match> bestEntries(const QList<QVariantMap> &entries, const QString &question, const Vehicle &vehicle, int count)
{
    const Question asked = readQuestion(question);
    QList<Match> matches;
    for (const QVariantMap &entry : entries) {
        const int entryScore = score(entry, asked, vehicle);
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
