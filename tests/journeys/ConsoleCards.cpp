/*
 * Tells the console's cards apart by the username in their `user` property, then searches inside
 * the matching card alone, since item names repeat from card to card.
 */
#include "ConsoleCards.h"

#include "JourneyApp.h"
#include "QmlScreen.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace consolecards {

QQuickItem *userCardOf(JourneyApp &app, const QString &username)
{
    for (QQuickItem *card : qmlscreen::visibleItems(app.window()->contentItem(), QStringLiteral("userCard"))) {
        // A card without a `user` map reads as an empty name, matching only an empty `username`.
        if (card->property("user").toMap().value(QStringLiteral("username")).toString() == username)
            return card;
    }
    return nullptr;
}

QQuickItem *onUserCard(JourneyApp &app, const QString &username, const QString &name)
{
    QQuickItem *card = userCardOf(app, username);
    return card ? qmlscreen::theVisible(card, name) : nullptr;
}

} // namespace consolecards
