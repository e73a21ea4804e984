// Stored like wishes and the outbox that keeps them in the device settings.

#include "FuzzInput.h"
#include "LikeOutbox.h"
#include "testing/InMemorySettings.h"

#include <QSet>

// Decodes each input line as a like wish, then puts the same lines into the settings as a rider's
// outbox and exercises reading, adding and removing on them.
QUILLMERE_FUZZ_TARGET(like_outbox)
{
    const QStringList entries = fuzzText(data, size).split(QLatin1Char('\n'));
    for (const QString &entry : entries) {
        if (const std::optional<LikeIntent> intent = LikeIntent::decode(entry))
            FUZZ_EXPECT(LikeIntent::decode(intent->encoded()) == intent);
    }

    InMemorySettings settings;
    const QString uid = QStringLiteral("rider");
    settings.setValue(LikeOutbox::keyFor(uid), entries);
    LikeOutbox outbox(settings);
    const QList<LikeIntent> pending = outbox.pending(uid);
    outbox.put(uid, LikeIntent{QStringLiteral("posts"), QStringLiteral("p1"), true});
    const QList<LikeIntent> after = outbox.pending(uid);
    // The new wish must come last even if the stored lines already held one for posts/p1.
    FUZZ_EXPECT(!after.isEmpty() && after.last() == (LikeIntent{QStringLiteral("posts"), QStringLiteral("p1"), true}));
    // This counts the stored lines, not the decoded wishes: after a put, an input longer than the
    // capacity must have been cut down.
    FUZZ_EXPECT(settings.textList(LikeOutbox::keyFor(uid))->size() <= LikeOutbox::capacity);
    QSet<QString> paths;
    for (const LikeIntent &intent : after)
        paths.insert(intent.documentPath());
    FUZZ_EXPECT(paths.contains(QStringLiteral("posts/p1")));
    for (const LikeIntent &intent : pending)
        outbox.removeAll(uid, intent.documentPath());
    return 0;
}
