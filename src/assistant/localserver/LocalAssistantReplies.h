#pragma once

#include "LocalRepairRetrieval.h"

#include <QList>
#include <QString>

// The embedded backend's assistant phrases its answers from retrieved knowledge-base entries and
// the rider's garage; it generates nothing. The language follows the question, and the app's
// language where the question shows none ("E10?").
namespace LocalReplies {

// The rider's active vehicle, as far as the garage knows it; `known` is false for an empty garage.
struct GarageVehicle
{
    bool known = false;
    LocalRetrieval::Vehicle vehicle;
    QString name; // the nickname, else brand and model
};

// Whether to answer `text` in German: umlauts, ß or common German words say German, common English
// words say English; a text with neither (an error code, a brand) takes the device's language.
bool answersInGerman(const QString &text);

// The answer to `question` from `matches` (best first, may be empty), naming the rider's vehicle when
// the garage knows it and saying that photos cannot be looked at when `imageCount` is above 0.
QString chatReply(const QString &question, const QList<LocalRetrieval::Match> &matches, const GarageVehicle &garage,
                  int imageCount);

// The short hint of the repair tab: the best entry's title, code, description and first step, or
// that no entry fits and what would help to find one.
QString problemHint(const QList<LocalRetrieval::Match> &matches, bool german);

// The first message of a chat that continues a full one.
QString continuation(const QString &previousTitle, const QString &lastQuestion, bool german);

// A chat's title: its first question, cut to 48 characters as a reader counts them.
QString chatTitle(const QString &question);

} // namespace LocalReplies
