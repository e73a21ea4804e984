#pragma once

#include "FeedItemActions.h"

#include "destination/ContentDestination.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The state of the feed's views on the screen of one linked post or short video: the cards and the
// pager act on that screen's own feed state, an author tap pushes the author's profile (the
// rider's own as well), pulling the list reloads the item afresh, and nothing pages on.
class LinkedItemScreen : public FeedItemActions
{
    Q_OBJECT
    QML_ELEMENT
    // The linked item's screen whose feed state this shows; null until given.
    Q_PROPERTY(ContentDestination *destination READ destination WRITE setDestination NOTIFY destinationChanged)

public:
    explicit LinkedItemScreen(QObject *parent = nullptr);

    ContentDestination *destination() const { return m_destination; }
    void setDestination(ContentDestination *destination);

    // The screen is on screen.
    bool feedActive() const override;
    void refresh() override;
    void loadMore() override;

Q_SIGNALS:
    void destinationChanged();

private:
    QPointer<ContentDestination> m_destination;
};
