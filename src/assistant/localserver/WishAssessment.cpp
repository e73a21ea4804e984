/*
 * Judges a suggestion by character counts, word lists and punctuation alone. The functions keep no
 * state between calls: the caller passes the amount of detail, the questions asked so far and the
 * language, and gets back a decision or a fixed text. The word lists are in lower case because the
 * text is lowered before it is compared with them.
 */
#include "WishAssessment.h"

#include "text/Graphemes.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int summaryLength = 140;

QStringList wishWords(const QString &text)
{
    // Letters, digits and apostrophes make up a word, so "für" and "doesn't" stay whole.
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}']+"));
    return text.toLower().split(separators, Qt::SkipEmptyParts);
}

} // namespace

namespace WishAssessment {

bool asksBack(int detail, int asked)
{
    // Either limit ends the exchange: 199 characters after 2 questions lead to another one, 200
    // characters or 3 questions do not.
    return detail < finalDetail && asked < maxFollowUps;
}

QString followUpQuestion(int round, bool german)
{
    static const QStringList germanQuestions{
        QStringLiteral("Danke! Kannst du genauer beschreiben, wo in der App das ist und was dort passieren soll?"),
        QStringLiteral("Was würde sich für dich ändern, wenn es so wäre? Beschreibe bitte den Grund und den Nutzen."),
        QStringLiteral("Gibt es noch etwas, das wir wissen sollten, zum Beispiel dein Fahrzeug, dein Gerät oder die Situation?")};
    static const QStringList englishQuestions{
        QStringLiteral("Thanks! Can you describe in more detail where in the app this is and what should happen there?"),
        QStringLiteral("What would change for you if it were like that? Please describe the reason and the benefit."),
        QStringLiteral("Is there anything else we should know, for example your vehicle, your device or the situation?")};
    const QStringList &questions = german ? germanQuestions : englishQuestions;
    // A round out of range takes the nearest question: 5 gives the third, -1 the first. If
    // maxFollowUps grew beyond the number of texts, the last one would repeat.
    return questions.at(std::clamp(round, 0, int(questions.size()) - 1));
}

QString finalReply(bool german)
{
    return german ? QStringLiteral("Dein Vorschlag ist angekommen und wartet jetzt auf die Prüfung durch unser Moderationsteam.")
                  : QStringLiteral("Your suggestion has arrived and is now waiting for our moderation team's review.");
}

bool looksGerman(const QString &text)
{
    static const QSet<QString> german{QStringLiteral("der"),  QStringLiteral("die"),   QStringLiteral("das"),
                                      QStringLiteral("und"),  QStringLiteral("ist"),   QStringLiteral("nicht"),
                                      QStringLiteral("ich"),  QStringLiteral("ein"),   QStringLiteral("eine"),
                                      QStringLiteral("mit"),  QStringLiteral("für"),   QStringLiteral("wenn"),
                                      QStringLiteral("dass"), QStringLiteral("zu"),    QStringLiteral("auf"),
                                      QStringLiteral("bitte"), QStringLiteral("wäre"), QStringLiteral("gibt")};
    static const QSet<QString> english{QStringLiteral("the"),  QStringLiteral("and"),    QStringLiteral("is"),
                                       QStringLiteral("not"),  QStringLiteral("i"),      QStringLiteral("a"),
                                       QStringLiteral("with"), QStringLiteral("for"),    QStringLiteral("when"),
                                       QStringLiteral("that"), QStringLiteral("to"),     QStringLiteral("on"),
                                       QStringLiteral("it"),   QStringLiteral("please"), QStringLiteral("would"),
                                       QStringLiteral("there")};
    // Each listed word counts one, German up and English down: "The map is slow" ends at -2 and is
    // taken as English.
    int balance = 0;
    for (const QString &word : wishWords(text)) {
        if (german.contains(word))
            ++balance;
        else if (english.contains(word))
            --balance;
    }
    static const QRegularExpression germanLetters(QStringLiteral("[äöüÄÖÜß]"));
    // Counted once, however many such letters there are: "Please show München" gets -1 + 2 = 1 and
    // is taken as German.
    if (text.contains(germanLetters))
        balance += 2;
    // A tie counts as German, which includes an empty text and one without listed words, such as
    // "Dark mode".
    return balance >= 0;
}

QString category(const QString &text)
{
    static const QStringList broken{QStringLiteral("fehler"),     QStringLiteral("funktioniert nicht"),
                                    QStringLiteral("geht nicht"), QStringLiteral("absturz"),
                                    QStringLiteral("stürzt"),     QStringLiteral("abgestürzt"),
                                    QStringLiteral("hängt"),      QStringLiteral("kaputt"),
                                    QStringLiteral("bug"),        QStringLiteral("crash"),
                                    QStringLiteral("broken"),     QStringLiteral("error"),
                                    QStringLiteral("does not work"), QStringLiteral("doesn't work"),
                                    QStringLiteral("not working"), QStringLiteral("freezes")};
    const QString lower = text.toLower();
    // Tested before the question mark, so "Warum stürzt die App ab?" is a BUG. The signs are
    // searched as parts of the text, so "fehler" also matches "Fehlermeldung".
    for (const QString &sign : broken) {
        if (lower.contains(sign))
            return QStringLiteral("BUG");
    }
    return text.contains(QLatin1Char('?')) ? QStringLiteral("QUESTION") : QStringLiteral("IDEA");
}

int detailScore(int detail, int imageCount)
{
    // Rounds up to whole blocks of 150: 0 characters give 0 points, 150 give 1, 151 give 2, and
    // from 901 on it stays at 7. Two screenshots then bring the sum to its maximum, 1 + 7 + 2 =
    // 10.
    const int detailPoints = std::min(7, (std::max(detail, 0) + 149) / 150);
    return 1 + detailPoints + std::clamp(imageCount, 0, 2);
}

QString summary(const QString &text)
{
    static const QRegularExpression sentenceEnd(QStringLiteral("[.!?\\n]"));
    // Trimmed first, so that a leading line break cannot end the first sentence at once and leave
    // it empty.
    const QString trimmed = text.trimmed();
    const qsizetype end = trimmed.indexOf(sentenceEnd);
    // A closing mark stays in the summary, a line break does not; without either, the whole text
    // is taken.
    QString first = (end < 0 ? trimmed : trimmed.left(end + (trimmed.at(end) == QLatin1Char('\n') ? 0 : 1))).trimmed();
    // 139 characters and the ellipsis make 140; trimming keeps a space from standing before the
    // ellipsis.
    if (Graphemes::count(first) > summaryLength)
        first = Graphemes::left(first, summaryLength - 1).trimmed() + QStringLiteral("…");
    return first;
}

} // namespace WishAssessment
