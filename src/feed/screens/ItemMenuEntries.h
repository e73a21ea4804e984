#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The entries of a feed item's menu (behind the ellipsis of a post card or a short's page), and the
// confirmations that deleting, blocking and moderating ask for. Who sees what:
// - the preferences "Mehr davon" and "Weniger davon" on other riders' items, each only when its
//   owner offers it;
// - "Beitrag löschen" when the owner allows deletion (own items, or the administrator);
// - "Beitrag sperren" / "Beitrag freigeben" on other riders' items when moderation is offered;
// - "Beitrag melden" and "Nutzer blockieren" on other riders' items.
namespace ItemMenu {

enum class Entry { more, less, remove, moderate, report, block };

struct Options
{
    bool isOwn = false;
    bool canDelete = false;
    bool canModerate = false;
    bool hasMore = true;
    bool hasLess = true;
};

QList<Entry> entries(const Options &options);
// "more", "less", "delete", "moderate", "report", "block".
QString name(Entry entry);

} // namespace ItemMenu

// The menu for QML: `ItemMenuEntries.entries(...)` gives the entries with their texts and symbols,
// `ItemMenuEntries.confirmation(...)` the sheet of an entry that asks first.
class ItemMenuEntries : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Each entry as {name, text, symbol, destructive, confirms}, in menu order.
    Q_INVOKABLE QVariantList entries(bool isOwn, bool canDelete, bool canModerate, bool isModeratorHidden,
                                     bool hasMore, bool hasLess) const;
    // The sheet of "delete", "block" or "moderate": {title, message, confirm, destructive}; empty
    // for other names.
    Q_INVOKABLE QVariantMap confirmation(const QString &name, const QString &authorName, bool isModeratorHidden) const;
};
