#pragma once

#include <QString>
#include <QStringList>

// The word forms that let a rider's question find a knowledge-base entry written in other forms of
// the same words: "bremst", "Bremsen", "brakes" and "braking" all reach "Bremshebel" and "Bremse".
// A small rule-based normaliser, not a dictionary: it folds letter case and umlauts, cuts one
// inflection ending, maps a few common English repair words to the German ones the knowledge base
// uses, and drops words that name the vehicle or say only that something is wrong, since they fit
// every entry alike.
namespace WordForms {

// Lower case with umlauts and ß spelled as plain letters: "Zündung" -> "zundung", "heiß" -> "heiss".
QString fold(const QString &word);
// The folded word without its first inflection ending ("-ungen", "-ung", "-ing", "-en", "-er",
// "-es", "-ed", "-e", "-t", "-s", "-n") where at least four letters stay.
QString stem(const QString &word);
// The word's stem, or empty for a word that tells no fault apart: shorter than four letters, a
// filler word, a vehicle kind ("Roller", "scooter") or a bare verdict ("defekt", "schlecht", "error").
QString tellingStem(const QString &word);
// The stems a word of a question stands for: its telling stem and those of the same meaning in the
// other language; empty for a word that tells nothing.
QStringList meanings(const QString &word);
// Whether an entry's word (stemmed) is a form of `questionStem`: one begins with the other, as in
// the German compound "Bremshebel" for "brems", or the entry's word ends with a stem of at least
// five letters ("Unterspannung" for "spann").
bool sameWord(const QString &questionStem, const QString &entryStem);

} // namespace WordForms
