#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// One picture story as "listStories" answers it. A plain value; lists and the viewer tell stories
// apart by `id`.
struct RideStory
{
    // The name shown when the answer carries no author name.
    static inline const QString fallbackName = QStringLiteral("Quillmere");

    QString id;
    QString uid;   // the author's user id
    QString name;  // the author's username, shown under the tile and in the viewer
    QString image; // download address of the picture
    // Download address of the author's avatar; none when the answer has none. An empty text is kept
    // (it loads nothing, where none falls back to the picture).
    std::optional<QString> avatar;
    // The server counts the story as reported by this rider: the viewer hides it until revealed and
    // offers no second report.
    bool reported = false;
    // End of the story's life in milliseconds since 1970.
    double expires = 0;

    // One element of the answer's "stories"; none when "id", "authorUid" or "imageUrl" is missing or
    // not text, or "expiresAtEpochMillis" is not a number (text, a flag, NaN and the infinities are
    // none). Texts are taken as they are, empty ones included.
    static std::optional<RideStory> fromAnswer(const QVariantMap &entry);

    // The stories of a whole "listStories" answer, in its order. An answer that is no dictionary, or
    // whose "stories" is missing, no list or holds anything but dictionaries, gives none; entries
    // that give no story are skipped.
    static QList<RideStory> listFromAnswer(const QVariant &answer);

    // Alive at `nowMs` (milliseconds since 1970): the expiry lies after it.
    bool isLive(double nowMs) const { return expires > nowMs; }

    bool operator==(const RideStory &other) const = default;
};
