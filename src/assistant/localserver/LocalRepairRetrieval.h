#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// How the embedded backend's assistant finds knowledge-base entries ("repairEntries" documents) for
// a question without a language model: by the words they share with it, in any of their forms
// (RepairWordForms). Each telling word of the question counts once: `titleWeight` when the entry's
// title holds a form of it, else `descriptionWeight` when its description does; the entry's error
// code named in the question (as a token of its own, any letter case) counts `codeWeight`. Only an
// entry that matches this way is ranked for the rider's vehicle: category, brand, and model with
// its brand, each `vehicleWeight`, so the rider's own vehicle comes first among entries about the
// same fault. An entry that shares no telling word and whose code is not named never matches:
// a question that fits nothing brings nothing rather than advice about another fault.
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

inline constexpr int titleWeight = 6;
inline constexpr int descriptionWeight = 4;
inline constexpr int codeWeight = 6;
inline constexpr int vehicleWeight = 2;

// A question as the ranking reads it: per telling word the stems it stands for, and all its tokens.
struct Question
{
    QList<QStringList> words;
    QSet<QString> tokens;
};

// The lower-cased runs of letters or digits of `text`.
QSet<QString> tokens(const QString &text);
Question readQuestion(const QString &text);
int score(const QVariantMap &entry, const Question &question, const Vehicle &vehicle);
// The `count` best-scoring entries, best first; among equal scores the earlier entry first.
QList<Match> bestEntries(const QList<QVariantMap> &entries, const QString &question, const Vehicle &vehicle, int count);
// The entry's solution steps that are texts, in stored order.
QStringList steps(const QVariantMap &entry);

} // namespace LocalRetrieval
