#pragma once

#include "backend/database/DocumentPath.h"

#include <QString>

#include <optional>

// The ids and documents of the follow and block graph. A rider id goes into a document path, and a
// block record's id joins two of them with "_", so only ids our authentication issues are taken:
// letters, digits and "-", at most 128 characters (no "/", no "_", never "." or "..").
namespace SocialIds {

constexpr int maxUidLength = 128;

// The uid of the account signed in on the installed platform now; none while nobody is.
std::optional<QString> signedInRider();

bool isValidUid(const QString &uid);

// "users/<follower>/following/<followed>" and "users/<followed>/followers/<follower>".
DocumentPath followingEdge(const QString &follower, const QString &followed);
DocumentPath followerEdge(const QString &followed, const QString &follower);
// "users/<uid>".
DocumentPath userDocument(const QString &uid);
// "blockedUsers/<blocker>_<blocked>".
DocumentPath blockRecord(const QString &blocker, const QString &blocked);
// "blockedUsers", the collection of every block record.
CollectionPath blockRecords();

} // namespace SocialIds
