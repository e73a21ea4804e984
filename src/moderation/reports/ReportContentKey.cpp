/*
 * Builds a path-like text key for the content an open report is about, so reports on the same item
 * get the same key. Reports that are not open, or lack a field their type needs, get none.
 */
#include "ReportContentKey.h"

#include "text/DictionaryReaders.h"

std::optional<QString> reportContentKey(const QVariantMap &report)
{
    // A missing status also differs from "OPEN" and ends here.
    if (str(report, QStringLiteral("status")) != QStringLiteral("OPEN"))
        return std::nullopt;
    const std::optional<QString> targetId = str(report, QStringLiteral("targetId"));
    const std::optional<QString> targetType = str(report, QStringLiteral("targetType"));
    if (!targetId || !targetType)
        return std::nullopt;

    const QString &type = *targetType;
    if (type == QStringLiteral("short"))
        return QStringLiteral("shorts/") + *targetId;
    if (type == QStringLiteral("post"))
        return QStringLiteral("posts/") + *targetId;
    if (type == QStringLiteral("profile"))
        return QStringLiteral("users/") + *targetId;

    // Only messages and comments lie below another document, so the parent fields are not required
    // of the types above.
    const std::optional<QString> parentId = str(report, QStringLiteral("parentId"));
    const std::optional<QString> parentCollection = str(report, QStringLiteral("parentCollection"));
    if (type == QStringLiteral("message")) {
        if (!parentId)
            return std::nullopt;
        // The chat screens look messages up only below these two collections; any other value
        // comes from a one-to-one chat filed by an older client.
        const QString collection = parentCollection == QStringLiteral("groups") ? QStringLiteral("groups")
                                                                                : QStringLiteral("conversations");
        // Parent "c1" in an unknown collection and target "m1" give
        // "conversations/c1/messages/m1".
        return collection + QLatin1Char('/') + *parentId + QStringLiteral("/messages/") + *targetId;
    }
    if (type == QStringLiteral("comment")) {
        // Unlike messages, comments have no default collection, so both parent fields are needed.
        if (!parentId || !parentCollection)
            return std::nullopt;
        return *parentCollection + QLatin1Char('/') + *parentId + QStringLiteral("/comments/") + *targetId;
    }
    // Types without a rule above, such as "story" and "repair", have no key.
    return std::nullopt;
}
