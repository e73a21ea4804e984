#pragma once

#include <QString>

class Settings;

// Deletes what the feed keeps in the device settings about the rider `uid`: the bell's baseline,
// the likes still waiting to be sent and the short videos seen (the session's account deletion
// removes the interest values itself). Other riders' values about `uid` as an author stay: they are
// theirs. Called once the server has deleted the account.
void forgetFeedDataOf(Settings &settings, const QString &uid);
