/*
 * Translates between the friend functions' loosely typed answers and typed records. Relation
 * states go both ways through the same four texts, and lists of persons are read entry by entry.
 * Unexpected types raise no error but fall back to no relation, an empty text or an empty list.
 */
#include "FriendRecords.h"

#include "text/DictionaryReaders.h"

#include <QVariantList>
#include <QVariantMap>

QString rawValue(FriendState state)
{
    switch (state) {
    case FriendState::requested:
        return QStringLiteral("REQUESTED");
    case FriendState::incoming:
        return QStringLiteral("INCOMING");
    case FriendState::friends:
        return QStringLiteral("FRIENDS");
    case FriendState::none:
        break;
    }
    return QStringLiteral("NONE");
}

FriendState friendStateFrom(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return FriendState::none;
    const QString text = value.toString();
    // Comparing with rawValue() keeps the texts in one place; "NONE" is not tried, as it equals
    // the fallback.
    for (const FriendState state : {FriendState::requested, FriendState::incoming, FriendState::friends}) {
        if (text == rawValue(state))
            return state;
    }
    return FriendState::none;
}

QList<FriendPerson> friendPeople(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantList)
        return {};
    const QVariantList entries = value.toList();
    // Checked before any person is read: a plain text among three entries gives 0 persons, whereas
    // three dictionaries, one without "uid", give 2.
    for (const QVariant &entry : entries) {
        if (entry.typeId() != QMetaType::QVariantMap)
            return {};
    }
    QList<FriendPerson> people;
    for (const QVariant &entry : entries) {
        const QVariantMap person = entry.toMap();
        const std::optional<QString> uid = str(person, QStringLiteral("uid"));
        if (!uid)
            continue;
        std::optional<QString> avatar = str(person, QStringLiteral("avatarUrl"));
        if (avatar && avatar->isEmpty())
            avatar.reset();
        // The type is tested as well, because QVariant would also convert the number 1 or the text
        // "true" to true.
        const QVariant blocked = person.value(QStringLiteral("blocked"));
        people.append({*uid, str(person, QStringLiteral("username")).value_or(QString()),
                       str(person, QStringLiteral("displayName")).value_or(QString()), std::move(avatar),
                       blocked.typeId() == QMetaType::Bool && blocked.toBool()});
    }
    return people;
}
