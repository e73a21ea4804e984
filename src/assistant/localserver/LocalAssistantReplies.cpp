/*
 * Phrases the assistant's answers from fixed German and English sentences and the fields of
 * retrieved repair entries. The chat reply picks its language from the question, while the hint
 * and the continuation note are told theirs. Matches are expected best first, as the first one
 * carries the answer and the rest are only named. Apart from the device language used as a last
 * resort, the results depend on the arguments alone.
 */
#include "LocalAssistantReplies.h"

#include "Platform.h"
#include "device/DeviceLocale.h"
#include "text/DictionaryReaders.h"
#include "text/Graphemes.h"

#include <QRegularExpression>

namespace {

QString entryText(const QVariantMap &entry, const char *key)
{
    return str(entry, QString::fromLatin1(key)).value_or(QString());
}

// "„Title“ (Brand Model, Fehlercode E10)" with whatever the entry knows.
QString entryLabel(const QVariantMap &entry, bool german)
{
    QStringList details;
    // The trim removes the joining blank when brand or model is missing, and leaves an empty text
    // when both are, so no empty detail gets into the brackets.
    const QString vehicle = (entryText(entry, "brand") + QLatin1Char(' ') + entryText(entry, "model")).trimmed();
    if (!vehicle.isEmpty())
        details.append(vehicle);
    const QString code = entryText(entry, "errorCode");
    if (!code.isEmpty())
        details.append((german ? QStringLiteral("Fehlercode ") : QStringLiteral("error code ")) + code);
    const QString title = entryText(entry, "title");
    QString label = german ? QStringLiteral("„%1“").arg(title) : QStringLiteral("\"%1\"").arg(title);
    if (!details.isEmpty())
        label += QStringLiteral(" (") + details.join(QStringLiteral(", ")) + QLatin1Char(')');
    return label;
}

// What to do when no entry fits: nothing about a fault the rider did not describe.
QString nextStepWithoutMatch(bool german)
{
    return german ? QStringLiteral("Beschreib bitte genauer, was passiert und wann, oder nenne den Fehlercode aus dem "
                                   "Display. Bei Bremsen, Akku oder Hochspannung hilft eine Fachwerkstatt.")
                  : QStringLiteral("Please describe more precisely what happens and when, or give the error code shown "
                                   "on the display. For brakes, batteries or high voltage, consult a qualified workshop.");
}

QString numberedSteps(const QStringList &steps)
{
    QStringList lines;
    // The number is filled in before the step's text, so a step that itself contains something
    // like "%1" is not mistaken for a placeholder.
    for (int i = 0; i < steps.size(); ++i)
        lines.append(QStringLiteral("%1. %2").arg(i + 1).arg(steps.at(i)));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

namespace LocalReplies {

bool answersInGerman(const QString &text)
{
    // The expressions are static, so they are built once and reused for every message.
    static const QRegularExpression germanLetters(QStringLiteral("[äöüÄÖÜß]"));
    // The word boundaries demand whole words: "Akku" matches in any case, "Akkus" does not.
    static const QRegularExpression germanWords(
        QStringLiteral("\\b(ich|und|der|die|das|ist|nicht|mein|meine|mit|wie|was|warum|geht|bei|mir|wenn|kann|"
                       "bremse|akku|roller|fahrrad|fehler|zeigt)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression englishWords(
        QStringLiteral("\\b(i|my|the|and|is|not|with|how|what|why|does|when|can|it|brake|battery|scooter|bike|"
                       "error|shows|dead|stays|mean|means)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // German is tested first and wins in a mixed text: "My Akku is dead" contains "my" and "is"
    // but is answered in German because of "Akku". A text with no listed word, such as a bare
    // error code, falls through to the device's language.
    if (text.contains(germanLetters) || text.contains(germanWords))
        return true;
    if (text.contains(englishWords))
        return false;
    // The embedded backend runs inside the app, so the device's language is the app's.
    return Platform::current().locale().languageCode() == QLatin1String("de");
}

// Collects paragraphs in a fixed order: vehicle, answer, note on images, safety advice. The last
// is added unconditionally, so the reply is never empty, and localAssistantSend() charges the
// whole text to the chat.
QString chatReply(const QString &question, const QList<LocalRetrieval::Match> &matches, const GarageVehicle &garage,
                  int imageCount)
{
    const bool german = answersInGerman(question);
    QStringList parts;
    if (garage.known)
        parts.append(german ? QStringLiteral("Ich beziehe mich auf dein aktives Fahrzeug: %1.").arg(garage.name)
                            : QStringLiteral("I am looking at your active vehicle: %1.").arg(garage.name));
    if (matches.isEmpty()) {
        parts.append(german ? QStringLiteral("Dazu finde ich in der Wissensdatenbank keinen passenden Eintrag.")
                            : QStringLiteral("I find no matching entry in the knowledge base."));
        parts.append(nextStepWithoutMatch(german));
    } else {
        // The reference points into `matches`, which the caller keeps alive during the call.
        // Description and steps are each left out when the entry has none.
        const QVariantMap &best = matches.first().entry;
        parts.append((german ? QStringLiteral("Am besten passt %1.") : QStringLiteral("The best match is %1."))
                         .arg(entryLabel(best, german)));
        const QString description = entryText(best, "description");
        if (!description.isEmpty())
            parts.append(description);
        const QStringList steps = LocalRetrieval::steps(best);
        if (!steps.isEmpty())
            parts.append((german ? QStringLiteral("So gehst du vor:\n") : QStringLiteral("What to do:\n")) + numberedSteps(steps));
        QStringList others;
        // Starts at 1 because the first match is already the answer; a single match therefore
        // gives no such sentence.
        for (qsizetype i = 1; i < matches.size(); ++i)
            others.append(entryLabel(matches.at(i).entry, german));
        if (!others.isEmpty())
            parts.append((german ? QStringLiteral("Auch möglich: ") : QStringLiteral("Also possible: "))
                         + others.join(QStringLiteral("; ")) + QLatin1Char('.'));
    }
    if (imageCount > 0)
        parts.append(german ? QStringLiteral("Bilder kann ich hier nicht ansehen; beschreib mir bitte, was darauf zu sehen ist.")
                            : QStringLiteral("I cannot look at images here; please describe what they show."));
    parts.append(german ? QStringLiteral("Bei Sicherheitsthemen im Zweifel bitte in die Werkstatt.")
                        : QStringLiteral("For safety issues, see a workshop when in doubt."));
    // A blank line separates the paragraphs, whereas the numbered steps are joined by single line
    // breaks and stay together as one paragraph.
    return parts.join(QStringLiteral("\n\n"));
}

// Keeps to one paragraph and gives only the first step, where chatReply() lists them all.
QString problemHint(const QList<LocalRetrieval::Match> &matches, bool german)
{
    if (matches.isEmpty())
        return (german ? QStringLiteral("Dazu kennt die Wissensdatenbank noch keinen passenden Eintrag. ")
                       : QStringLiteral("The knowledge base has no matching entry yet. "))
               + nextStepWithoutMatch(german);
    const QVariantMap &entry = matches.first().entry;
    const QString title = entryText(entry, "title");
    const QString code = entryText(entry, "errorCode");
    QString hint;
    if (code.isEmpty())
        hint = german ? QStringLiteral("Das klingt nach „%1“. ").arg(title) : QStringLiteral("This sounds like \"%1\". ").arg(title);
    else
        hint = german ? QStringLiteral("Das klingt nach „%1“ (bekannt als Fehlercode %2). ").arg(title, code)
                      : QStringLiteral("This sounds like \"%1\" (known as error code %2). ").arg(title, code);
    hint += entryText(entry, "description");
    const QStringList steps = LocalRetrieval::steps(entry);
    if (!steps.isEmpty())
        hint += (german ? QStringLiteral(" Erster Schritt: ") : QStringLiteral(" First step: ")) + steps.first();
    return hint;
}

QString continuation(const QString &previousTitle, const QString &lastQuestion, bool german)
{
    QString text = german ? QStringLiteral("Fortsetzung des Chats „%1“.").arg(previousTitle)
                          : QStringLiteral("Continuing the chat \"%1\".").arg(previousTitle);
    if (!lastQuestion.isEmpty())
        text += (german ? QStringLiteral(" Zuletzt ging es um: ") : QStringLiteral(" Last question: ")) + lastQuestion;
    return text;
}

QString chatTitle(const QString &question)
{
    // Line breaks and runs of blanks become single blanks, so a question of several lines gives a
    // title of one line. An empty question gives an empty title.
    const QString line = question.simplified();
    constexpr int titleCharacters = 48;
    if (Graphemes::count(line) <= titleCharacters)
        return line;
    // One place is kept for the ellipsis: a line of 60 characters becomes 47 plus "…", 48 in all.
    // Cutting by graphemes keeps a composed emoji or an accented letter whole.
    return Graphemes::left(line, titleCharacters - 1) + QStringLiteral("…");
}

} // namespace LocalReplies
