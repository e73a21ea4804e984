/*
 * Builds the menu of a feed item in two stages and supplies the confirmation sheets that go with
 * it. The namespace function decides from plain flags which entries appear and in what order; the
 * QML-facing method walks that list and gives each entry its text, symbol and flags. The name
 * string links the two halves: QML receives it with the entry, and confirmation picks the sheet by
 * the same string. Nothing is stored between calls.
 */
#include "ItemMenuEntries.h"

#include "text/FeatureText.h"

namespace ItemMenu {

QList<Entry> entries(const Options &options)
{
    QList<Entry> result;
    if (!options.isOwn && options.hasMore)
        result.append(Entry::more);
    if (!options.isOwn && options.hasLess)
        result.append(Entry::less);
    // Deletion is the one entry that does not depend on isOwn, so a caller can offer it on another
    // rider's item too. With isOwn false and the other flags true the result is more, less,
    // remove, moderate, report, block; with isOwn and canDelete true it is remove alone.
    if (options.canDelete)
        result.append(Entry::remove);
    if (!options.isOwn && options.canModerate)
        result.append(Entry::moderate);
    if (!options.isOwn) {
        result.append(Entry::report);
        result.append(Entry::block);
    }
    return result;
}

QString name(Entry entry)
{
    // Without a default case, a compiler that checks enum coverage can warn when an entry is added
    // but not named here. The strings are a contract with confirmation, which compares against
    // "delete", "block" and "moderate".
    switch (entry) {
    case Entry::more: return QStringLiteral("more");
    case Entry::less: return QStringLiteral("less");
    case Entry::remove: return QStringLiteral("delete");
    case Entry::moderate: return QStringLiteral("moderate");
    case Entry::report: return QStringLiteral("report");
    case Entry::block: return QStringLiteral("block");
    }
    return {};
}

} // namespace ItemMenu

namespace {

QVariantMap entryMap(ItemMenu::Entry entry, const QString &text, const QString &symbol, bool destructive, bool confirms)
{
    return {{QStringLiteral("name"), ItemMenu::name(entry)},
            {QStringLiteral("text"), text},
            {QStringLiteral("symbol"), symbol},
            {QStringLiteral("destructive"), destructive},
            {QStringLiteral("confirms"), confirms}};
}

QVariantMap sheet(const QString &title, const QString &message, const QString &confirm, bool destructive)
{
    return {{QStringLiteral("title"), title},
            {QStringLiteral("message"), message},
            {QStringLiteral("confirm"), confirm},
            {QStringLiteral("destructive"), destructive}};
}

} // namespace

QVariantList ItemMenuEntries::entries(bool isOwn, bool canDelete, bool canModerate, bool isModeratorHidden,
                                      bool hasMore, bool hasLess) const
{
    using ItemMenu::Entry;
    QVariantList result;
    // The braces fill ItemMenu::Options by position, so the order must match its fields; all five
    // are bool, and a swap would still compile. isModeratorHidden is left out because it changes
    // how an entry looks, not whether it appears.
    for (const Entry entry : ItemMenu::entries({isOwn, canDelete, canModerate, hasMore, hasLess})) {
        switch (entry) {
        case Entry::more:
            result.append(entryMap(entry, featureText(QStringLiteral("Mehr davon"), QStringLiteral("More like this")),
                                   QStringLiteral("hand.thumbsup"), false, false));
            break;
        case Entry::less:
            result.append(entryMap(entry, featureText(QStringLiteral("Weniger davon"), QStringLiteral("Less like this")),
                                   QStringLiteral("hand.thumbsdown"), false, false));
            break;
        case Entry::remove:
            result.append(entryMap(entry, localizedString(QStringLiteral("Beitrag löschen")), QStringLiteral("trash"),
                                   true, true));
            break;
        case Entry::moderate:
            // One entry serves both directions: the name stays "moderate", and only the text and
            // the symbol follow the current state.
            result.append(entryMap(entry,
                                   localizedString(isModeratorHidden ? QStringLiteral("Beitrag freigeben")
                                                                     : QStringLiteral("Beitrag sperren")),
                                   isModeratorHidden ? QStringLiteral("eye") : QStringLiteral("eye.slash"), false, true));
            break;
        case Entry::report:
            result.append(entryMap(entry, localizedString(QStringLiteral("Beitrag melden")),
                                   QStringLiteral("exclamationmark.bubble"), true, false));
            break;
        case Entry::block:
            result.append(entryMap(entry, localizedString(QStringLiteral("Nutzer blockieren")), QStringLiteral("nosign"),
                                   false, true));
            break;
        }
    }
    return result;
}

QVariantMap ItemMenuEntries::confirmation(const QString &name, const QString &authorName, bool isModeratorHidden) const
{
    if (name == QStringLiteral("delete"))
        return sheet(localizedString(QStringLiteral("Beitrag löschen?")),
                     localizedString(QStringLiteral("Das kann nicht rückgängig gemacht werden.")),
                     localizedString(QStringLiteral("Löschen")), true);
    // The author's name goes in after the lookup, so a translation of this title has to keep the
    // %1 placeholder.
    if (name == QStringLiteral("block"))
        return sheet(localizedString(QStringLiteral("@%1 blockieren?")).arg(authorName),
                     localizedString(QStringLiteral("Beiträge und Kommentare dieses Nutzers werden dir nicht mehr "
                                                    "angezeigt. Du kannst die Blockierung auf seiner Profilseite "
                                                    "aufheben.")),
                     localizedString(QStringLiteral("Blockieren")), true);
    // This test must stand before the plain "moderate" one, which would otherwise catch hidden
    // posts as well and show them the sheet for hiding.
    if (name == QStringLiteral("moderate") && isModeratorHidden)
        return sheet(localizedString(QStringLiteral("Beitrag freigeben?")),
                     localizedString(QStringLiteral("Der Beitrag erscheint wieder für alle Nutzer.")),
                     localizedString(QStringLiteral("item_menu_release_confirm")), false);
    if (name == QStringLiteral("moderate"))
        return sheet(localizedString(QStringLiteral("Beitrag sperren?")),
                     localizedString(QStringLiteral("Der Beitrag wird im Feed anderer Nutzer ausgeblendet. Der Autor "
                                                    "sieht den Sperrhinweis weiterhin.")),
                     localizedString(QStringLiteral("item_menu_hide_confirm")), true);
    return {};
}

#include "moc_ItemMenuEntries.cpp"
