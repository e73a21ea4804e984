#pragma once

#include "client/AiRecords.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The conversation on the chat screen, oldest first. Roles: "messageId" (the device-made id as
// text), "role" (as the server sent it), "text", "fromRider" (true only for the role "user").
class AiMessageListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The chat view model owns its messages.")

    // The number of messages; 0 for an empty conversation.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { MessageIdRole = Qt::UserRole + 1, RoleRole, TextRole, FromRiderRole };

    explicit AiMessageListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_messages.size()); }
    const QList<AiMessage> &messages() const { return m_messages; }

    void append(const AiMessage &message);
    // Removes the message with `id`; nothing when there is none.
    void remove(const QUuid &id);
    void replace(QList<AiMessage> messages);

Q_SIGNALS:
    void countChanged();

private:
    QList<AiMessage> m_messages;
};
