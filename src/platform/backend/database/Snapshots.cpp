/*
 * Works out the changes that lead from one query result to the next, matching documents by id.
 */
#include "Snapshots.h"

#include "DocumentValues.h"

#include <QHash>

QList<DocumentChange> changesBetween(const QList<DocumentSnapshot> &before, const QList<DocumentSnapshot> &after)
{
    QHash<QString, int> oldIndex;
    QHash<QString, int> newIndex;
    for (int i = 0; i < before.size(); ++i)
        oldIndex.insert(before.at(i).id, i);
    for (int i = 0; i < after.size(); ++i)
        newIndex.insert(after.at(i).id, i);

    QList<DocumentChange> changes;
    // Removals come first, with their old index. From a, b to b, c this gives a removed (0, -1)
    // and c added (-1, 1); b only shifts from 1 to 0 with equal data and is not reported.
    for (int i = 0; i < before.size(); ++i) {
        if (!newIndex.contains(before.at(i).id))
            changes.append({DocumentChange::Type::Removed, before.at(i), i, -1});
    }
    for (int i = 0; i < after.size(); ++i) {
        const auto old = oldIndex.constFind(after.at(i).id);
        if (old == oldIndex.cend())
            changes.append({DocumentChange::Type::Added, after.at(i), -1, i});
        else if (!DocumentValues::identical(before.at(*old).data, after.at(i).data))
            changes.append({DocumentChange::Type::Modified, after.at(i), *old, i});
    }
    return changes;
}
