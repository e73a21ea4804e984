#include "LocalAssistantFunctions.h"

#include "backend/DocumentDatabase.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "text/DictionaryReaders.h"

#include <QRegularExpression>
#include <QSet>

namespace {

constexpr int hintMinimumCharacters = 8;
constexpr int hintMaximumCharacters = 2000;

QString requestText(const QVariantMap &request, const QString &key)
{
    return str(request, key).value_or(QString()).trimmed();
}

// The lower-cased words that say something: at least four letters or digits, without the common
// filler words ("der", "und", "nicht", "with") that would match every entry.
QSet<QString> hintWords(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    static const QSet<QString> fillers{QStringLiteral("dass"), QStringLiteral("eine"), QStringLiteral("einen"),
                                       QStringLiteral("einem"), QStringLiteral("nicht"), QStringLiteral("wird"),
                                       QStringLiteral("oder"), QStringLiteral("auch"), QStringLiteral("noch"),
                                       QStringLiteral("beim"), QStringLiteral("nach"), QStringLiteral("immer"),
                                       QStringLiteral("with"), QStringLiteral("from"), QStringLiteral("when"),
                                       QStringLiteral("that"), QStringLiteral("this"), QStringLiteral("does")};
    QSet<QString> words;
    for (const QString &word : text.toLower().split(separators, Qt::SkipEmptyParts)) {
        if (word.size() >= 4 && !fillers.contains(word))
            words.insert(word);
    }
    return words;
}

struct HintMatch
{
    int score = 0;
    QVariantMap entry;
};

// How well a knowledge-base entry fits the description and the vehicle: shared words count, the
// rider's category and brand only break ties between entries that share words.
int hintScore(const QVariantMap &entry, const QSet<QString> &words, const QString &category, const QString &brand)
{
    QString haystack = str(entry, QStringLiteral("title")).value_or(QString()) + QLatin1Char(' ')
                       + str(entry, QStringLiteral("description")).value_or(QString()) + QLatin1Char(' ')
                       + str(entry, QStringLiteral("errorCode")).value_or(QString());
    const QSet<QString> entryWords = hintWords(haystack);
    int shared = 0;
    for (const QString &word : words) {
        if (entryWords.contains(word))
            ++shared;
    }
    if (shared == 0)
        return 0;
    int score = shared * 4;
    if (!category.isEmpty() && str(entry, QStringLiteral("vehicleCategory")) == category)
        score += 2;
    if (!brand.isEmpty() && str(entry, QStringLiteral("brand")).value_or(QString()).compare(brand, Qt::CaseInsensitive) == 0)
        score += 1;
    return score;
}

QString firstStep(const QVariantMap &entry)
{
    const QVariant steps = entry.value(QStringLiteral("solutionSteps"));
    if (steps.typeId() != QMetaType::QVariantList)
        return {};
    const QVariantList list = steps.toList();
    return !list.isEmpty() && list.first().typeId() == QMetaType::QString ? list.first().toString() : QString();
}

QString hintFrom(const QVariantMap &entry, bool german)
{
    const QString title = str(entry, QStringLiteral("title")).value_or(QString());
    const QString code = str(entry, QStringLiteral("errorCode")).value_or(QString());
    const QString description = str(entry, QStringLiteral("description")).value_or(QString());
    const QString step = firstStep(entry);
    QString hint = german ? QStringLiteral("Das klingt nach „%1“ (bekannt als Fehlercode %2). ").arg(title, code)
                          : QStringLiteral("This sounds like \"%1\" (known as error code %2). ").arg(title, code);
    hint += description;
    if (!step.isEmpty())
        hint += (german ? QStringLiteral(" Erster Schritt: ") : QStringLiteral(" First step: ")) + step;
    return hint;
}

QString generalHint(bool german)
{
    return german ? QStringLiteral("Dazu kennt die Wissensdatenbank noch keinen passenden Eintrag. Prüfe zuerst Ladestand, "
                                   "Stecker und Kabel auf sichtbare Schäden und starte das Fahrzeug neu. Bei Bremsen, Akku "
                                   "oder Hochspannung hilft eine Fachwerkstatt.")
                  : QStringLiteral("The knowledge base has no matching entry yet. First check the charge level, plugs and "
                                   "cables for visible damage and restart the vehicle. For brakes, batteries or high "
                                   "voltage, consult a qualified workshop.");
}

BackendError tooShortRefusal()
{
    return BackendError(ErrorDomain::functions, BackendCode::InvalidArgument,
                        QStringLiteral("Bitte beschreibe es etwas genauer."),
                        {{QStringLiteral("reason"), QStringLiteral("TOO_SHORT")}});
}

QVariant hintAnswer(const QString &answer)
{
    return QVariantMap{{QStringLiteral("answer"), answer}};
}

QCoro::Task<QVariant> answerProblemHint(DocumentDatabase *database, QVariantMap request, CallContext context)
{
    requireCaller(context);
    const QString text = requestText(request, QStringLiteral("text"));
    if (text.size() < hintMinimumCharacters)
        throw tooShortRefusal();
    if (text.size() > hintMaximumCharacters)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Die Beschreibung ist zu lang."));
    const bool german = requestText(request, QStringLiteral("lang")) == QLatin1String("de");
    const QString category = requestText(request, QStringLiteral("category"));
    const QString brand = requestText(request, QStringLiteral("brand"));

    const QuerySnapshot entries = co_await database->getDocuments(Query(CollectionPath(QStringLiteral("repairEntries"))));
    const QSet<QString> words = hintWords(text);
    HintMatch best;
    for (const DocumentSnapshot &entry : entries.documents) {
        const int score = hintScore(entry.data, words, category, brand);
        if (score > best.score)
            best = {score, entry.data};
    }
    const QString answer = best.score > 0 ? hintFrom(best.entry, german) : generalHint(german);
    co_return hintAnswer(answer);
}

} // namespace

void registerLocalAssistantFunctions(LocalFunctions &functions, DocumentDatabase &database)
{
    DocumentDatabase *db = &database;
    functions.setHandler(QStringLiteral("aiProblemHint"),
                         LocalFunctions::Handler([db](QVariantMap request, CallContext context) {
                             return answerProblemHint(db, std::move(request), std::move(context));
                         }));
}
