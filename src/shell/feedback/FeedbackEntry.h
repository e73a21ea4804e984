#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// One piece of feedback as the administrator's inbox lists it (an item of "listFeedback").
struct FeedbackEntry
{
    QString id;
    // The author as the server names the rider; shown unchanged.
    QString user;
    QString text;
    // "idea", "bug", "praise" or "other"; "other" when the item has none.
    QString category = QStringLiteral("other");
    QString platform;
    QString appVersion;
    // Milliseconds since 1970; 0 when the item has no number.
    double createdAt = 0;
    // "NEW", "READ" or "ARCHIVED"; "NEW" when the item has none.
    QString status = QStringLiteral("NEW");

    // Reads one item; a key holding another kind than stated counts as missing.
    static FeedbackEntry fromDictionary(const QVariantMap &item);
    // The entries of an answer's "items", in order. Anything but a list of dictionaries (one
    // element of another kind is enough) gives no entries at all.
    static QList<FeedbackEntry> listFromAnswer(const QVariantMap &answer);

    // For screens: the fields under their own names.
    QVariantMap toVariantMap() const;

    bool operator==(const FeedbackEntry &) const = default;
};
