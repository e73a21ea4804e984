/*
 * Keeps each rider's wishes as encoded text in the settings. Every change reads the whole list,
 * edits a copy and writes it back; nothing is cached here.
 */
#include "LikeOutbox.h"

#include "device/Settings.h"

namespace {

bool isWishFor(const QString &entry, const QString &documentPath)
{
    const std::optional<LikeIntent> intent = LikeIntent::decode(entry);
    // An entry that does not decode matches no path, so replacing or dropping wishes leaves it
    // alone.
    return intent && intent->documentPath() == documentPath;
}

} // namespace

QString LikeOutbox::keyFor(const QString &uid)
{
    return QStringLiteral("like_outbox_") + uid;
}

void LikeOutbox::put(const QString &uid, const LikeIntent &intent)
{
    QStringList kept = entries(uid);
    const QString path = intent.documentPath();
    kept.removeIf([&path](const QString &entry) { return isWishFor(entry, path); });
    // Makes room for the new entry by cutting from the front, the oldest: 200 kept entries become
    // the last 199, and the append brings them back to 200.
    if (kept.size() > capacity - 1)
        kept = kept.mid(kept.size() - (capacity - 1));
    kept.append(intent.encoded());
    store(uid, kept);
}

QList<LikeIntent> LikeOutbox::pending(const QString &uid) const
{
    QList<LikeIntent> intents;
    for (const QString &entry : entries(uid)) {
        if (std::optional<LikeIntent> intent = LikeIntent::decode(entry))
            intents.append(*intent);
    }
    return intents;
}

void LikeOutbox::remove(const QString &uid, const LikeIntent &intent)
{
    QStringList kept = entries(uid);
    // Compares the full text, so confirming "posts|a|1" leaves a newer "posts|a|0" in place.
    kept.removeAll(intent.encoded());
    store(uid, kept);
}

void LikeOutbox::removeAll(const QString &uid, const QString &documentPath)
{
    QStringList kept = entries(uid);
    kept.removeIf([&documentPath](const QString &entry) { return isWishFor(entry, documentPath); });
    store(uid, kept);
}

QStringList LikeOutbox::entries(const QString &uid) const
{
    return m_defaults->textList(keyFor(uid)).value_or(QStringList());
}

void LikeOutbox::store(const QString &uid, const QStringList &entries)
{
    m_defaults->setValue(keyFor(uid), entries);
}
