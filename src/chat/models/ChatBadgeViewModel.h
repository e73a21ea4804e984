#pragma once

#include "records/ChatRecords.h"

#include "backend/database/ListenerRegistration.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The counter of the messages button: how many one-to-one chats wait for the signed-in rider (an
// incoming request, or another rider's message after the rider's read mark). Groups do not count.
// One listener, attached by the first start() with a rider signed in and kept for the model's life.
class ChatBadgeViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // 0 until the first list arrives, and while nothing waits.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // "" at 0, the number up to 9, "9+" beyond.
    Q_PROPERTY(QString countText READ countText NOTIFY countChanged)

public:
    explicit ChatBadgeViewModel(QObject *parent = nullptr);

    Q_INVOKABLE void start();

    int count() const { return m_count; }
    QString countText() const;
    bool isListening() const { return m_listener.has_value(); }

    // How many of `conversations` wait for `me`.
    static int waitingCount(const QList<Conversation> &conversations, const QString &me);

Q_SIGNALS:
    void countChanged();

private:
    void setCount(int count);

    int m_count = 0;
    std::optional<ListenerRegistration> m_listener;
};
