#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

// How the embedded backend's assistant finds knowledge-base entries ("repairEntries" documents) for
// a question without a language model: by the words they share with it. Words are lower-cased runs
// of at least four letters or digits, without common filler words; each shared word counts 4, the
// rider's vehicle category 2, brand 1 and model 1 (compared without letter case), the latter three
// only for an entry that shares a word. An entry that shares no word never matches.
namespace LocalRetrieval {

// The rider's vehicle as far as it is known; empty texts match nothing.
struct Vehicle
{
    QString category; // a raw value such as "E_SCOOTER"
    QString brand;
    QString model;
};

struct Match
{
    int score = 0;
    QVariantMap entry;
};

QSet<QString> words(const QString &text);
int score(const QVariantMap &entry, const QSet<QString> &questionWords, const Vehicle &vehicle);
// The `count` best-scoring entries, best first; among equal scores the earlier entry first.
QList<Match> bestEntries(const QList<QVariantMap> &entries, const QString &question, const Vehicle &vehicle, int count);
// The entry's solution steps that are texts, in stored order.
QStringList steps(const QVariantMap &entry);

} // namespace LocalRetrieval
