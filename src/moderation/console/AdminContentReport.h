#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// One row of the moderators' report queue, read from an entry of "getOpenContentReports".
struct AdminContentReport
{
    QString id;
    QString type = QStringLiteral("Inhalt");      // the entry's "targetType"
    QString reporter = QStringLiteral("Nutzer");  // the reporter's username
    QString reason = QStringLiteral("\u2013");    // shown after "Grund: "
    QString excerpt;                              // a few words of the reported text; may be empty

    // The row of one entry; none when it has no text "id". Other missing or non-text values keep
    // the defaults above.
    static std::optional<AdminContentReport> fromEntry(const QVariantMap &entry);
    // The rows of a whole answer, in the server's order; anything malformed gives fewer or none.
    static QList<AdminContentReport> listFromAnswer(const QVariant &answer);

    // The row for screens: "id", "type", "reporter", "reason", "excerpt".
    QVariantMap toVariantMap() const;
    static AdminContentReport fromVariantMap(const QVariantMap &row);

    bool operator==(const AdminContentReport &) const = default;
};

// One resolving button of a report: its label (a string-table key or a picked text), the action
// word sent to "resolveContentReport", and whether it is drawn as destructive.
struct ModerationAction
{
    QString label;
    QString action;
    bool destructive = false;

    // For screens: "label", "action", "destructive".
    QVariantMap toVariantMap() const;
    bool operator==(const ModerationAction &) const = default;
};

// What a report's `type` names, in the app's language, for the moderators to read; a type the app
// does not know (and the missing one) reads as content in general.
QString reportTypeLabel(const QString &type);

// The buttons of a report card in the queue, in order, for a report of `type`: a profile can only
// be dismissed or (by the administrator) banned, a repair entry only dismissed or deleted.
QList<ModerationAction> reportCardActions(const QString &type, bool isAdmin);
// The buttons of the report detail screen, by the same rules, with the detail's own labels.
QList<ModerationAction> reportDetailActions(const QString &type, bool canBan);
