/*
 * Reduces words to short stems, so that inflected, compound and translated forms can meet.
 * meanings() folds a question's word, drops fillers, cuts one ending, drops stems that tell
 * nothing and adds the stems of the same meaning; sameWord() compares such a stem with one from an
 * entry. The word tables are built on first use and only read afterwards.
 */
#include "RepairWordForms.h"

#include <QHash>
#include <QSet>

namespace {

// Shared by three checks: what a cut must leave, the shortest word tellingStem() keeps and the
// shortest stem sameWord() accepts.
constexpr qsizetype shortestStem = 4;
// A stem this long may also match the end of a compound: "spann" (5) finds "unterspann", while
// "akku" (4) does not find "ersatzakku".
constexpr qsizetype shortestCompoundHead = 5;

// Longest first, so that "-ungen" is cut before "-en" and "-n".
const QStringList &endings()
{
    static const QStringList list{QStringLiteral("ungen"), QStringLiteral("ung"), QStringLiteral("ing"),
                                  QStringLiteral("en"),    QStringLiteral("er"),  QStringLiteral("es"),
                                  QStringLiteral("ed"),    QStringLiteral("e"),   QStringLiteral("t"),
                                  QStringLiteral("s"),     QStringLiteral("n")};
    return list;
}

// Runs the words through stem(), so that the set holds the form tellingStem() looks up; "working"
// and "works" share the one entry "work".
QSet<QString> stems(std::initializer_list<const char *> words)
{
    QSet<QString> result;
    for (const char *word : words)
        result.insert(WordForms::stem(QString::fromUtf8(word)));
    return result;
}

// Words compared before stemming: cut, several would turn into stems of real words ("nicht" -> "nich").
const QSet<QString> &fillers()
{
    // The lookup uses the folded word, so an entry needs lower case and plain letters; "daß" is
    // caught by "dass". Words under four letters need no entry, since their length already drops
    // them.
    static const QSet<QString> set{
        QStringLiteral("dass"),  QStringLiteral("eine"),   QStringLiteral("einen"),  QStringLiteral("einem"),
        QStringLiteral("einer"), QStringLiteral("nicht"),  QStringLiteral("wird"),   QStringLiteral("oder"),
        QStringLiteral("auch"),  QStringLiteral("noch"),   QStringLiteral("beim"),   QStringLiteral("nach"),
        QStringLiteral("immer"), QStringLiteral("mein"),   QStringLiteral("meine"),  QStringLiteral("meinem"),
        QStringLiteral("meinen"), QStringLiteral("meiner"), QStringLiteral("habe"),  QStringLiteral("kann"),
        QStringLiteral("sehr"),  QStringLiteral("mehr"),   QStringLiteral("seit"),   QStringLiteral("wenn"),
        QStringLiteral("warum"), QStringLiteral("what"),   QStringLiteral("with"),   QStringLiteral("from"),
        QStringLiteral("when"),  QStringLiteral("that"),   QStringLiteral("this"),   QStringLiteral("does"),
        QStringLiteral("have"),  QStringLiteral("your"),   QStringLiteral("very"),   QStringLiteral("really"),
        QStringLiteral("nichts"), QStringLiteral("etwas"), QStringLiteral("dann"),   QStringLiteral("daher"),
        QStringLiteral("sich"),  QStringLiteral("sind"),   QStringLiteral("kein"),   QStringLiteral("keine"),
        QStringLiteral("keinen"), QStringLiteral("haben"), QStringLiteral("werden"), QStringLiteral("wurde"),
        QStringLiteral("oben"),  QStringLiteral("unten"),  QStringLiteral("zwischen"), QStringLiteral("etwa")};
    return set;
}

// Stems that fit every entry alike: the vehicle's kind and words that only say something is wrong.
const QSet<QString> &untelling()
{
    // An entry covers each word with its stem: "Roller" is kept as "roll", so "rollt" is dropped
    // as well.
    static const QSet<QString> set = stems(
        {"Roller", "Scooter", "Escooter", "Fahrrad", "Bike", "Ebike", "Pedelec", "Moped", "Mofa", "Motorrad",
         "Motorcycle", "Fahrzeug", "Vehicle", "Simson", "Fehler", "Error", "Problem", "Problems", "defekt", "kaputt",
         "broken", "schlecht", "funktioniert", "working", "works", "richtig", "Frage", "question"});
    return set;
}

// Stems of one meaning in German and English, with the German forms the knowledge base is written in.
const QHash<QString, QStringList> &sameMeaning()
{
    static const QHash<QString, QStringList> table = [] {
        // A key is found only in the form stem() returns, hence cut shapes such as "scre" for
        // "screen" and "ignitio" for "ignition".
        const QList<QStringList> groups{
            {QStringLiteral("brems"), QStringLiteral("brak")},
            {QStringLiteral("akku"), QStringLiteral("batteri"), QStringLiteral("battery")},
            {QStringLiteral("lade"), QStringLiteral("ladt"), QStringLiteral("charg")},
            {QStringLiteral("motor"), QStringLiteral("engin")},
            {QStringLiteral("gasgriff"), QStringLiteral("throttl")},
            {QStringLiteral("display"), QStringLiteral("anzeig"), QStringLiteral("scre")},
            {QStringLiteral("temperatur"), QStringLiteral("uberhitz"), QStringLiteral("overheat")},
            {QStringLiteral("spann"), QStringLiteral("voltag")},
            {QStringLiteral("zund"), QStringLiteral("ignitio")},
            {QStringLiteral("kraftstoff"), QStringLiteral("benzin"), QStringLiteral("fuel")},
            {QStringLiteral("geschwindigkeit"), QStringLiteral("speed")},
        };
        QHash<QString, QStringList> result;
        for (const QStringList &group : groups) {
            // Every member leads to its whole group, so the lookup works from either language. A
            // stem listed in two groups would keep only the later one.
            for (const QString &member : group)
                result.insert(member, group);
        }
        return result;
    }();
    return table;
}

} // namespace

namespace WordForms {

QString fold(const QString &word)
{
    QString folded;
    // One spare place, because "ß" grows to two letters.
    folded.reserve(word.size() + 1);
    for (const QChar c : word.toLower()) {
        switch (c.unicode()) {
        case u'ä': folded += QLatin1Char('a'); break;
        case u'ö': folded += QLatin1Char('o'); break;
        case u'ü': folded += QLatin1Char('u'); break;
        case u'ß': folded += QStringLiteral("ss"); break;
        default: folded += c;
        }
    }
    return folded;
}

QString stem(const QString &word)
{
    const QString folded = fold(word);
    // The first ending that leaves four letters wins, and no second one is cut. In "laden" the cut
    // of "-en" would leave only "lad", so "-n" goes instead and gives "lade".
    for (const QString &ending : endings()) {
        if (folded.endsWith(ending) && folded.size() - ending.size() >= shortestStem)
            return folded.left(folded.size() - ending.size());
    }
    return folded;
}

QString tellingStem(const QString &word)
{
    const QString folded = fold(word);
    if (folded.size() < shortestStem || fillers().contains(folded))
        return {};
    const QString own = stem(folded);
    return untelling().contains(own) ? QString() : own;
}

QStringList meanings(const QString &word)
{
    const QString own = tellingStem(word);
    if (own.isEmpty())
        return {};
    // "brakes" becomes "brak" and so yields both "brems" and "brak"; a stem outside the table,
    // such as "reif" from "Reifen", stands for itself.
    return sameMeaning().value(own, QStringList{own});
}

bool sameWord(const QString &questionStem, const QString &entryStem)
{
    // Without this check an empty stem would match everything, because every string starts with
    // the empty one.
    if (questionStem.size() < shortestStem || entryStem.size() < shortestStem)
        return false;
    // The question's stem may also be the longer one: "bremshebel" matches the entry "brems".
    return entryStem.startsWith(questionStem) || questionStem.startsWith(entryStem)
           || (questionStem.size() >= shortestCompoundHead && entryStem.endsWith(questionStem));
}

} // namespace WordForms
