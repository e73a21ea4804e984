#pragma once

#include "client/AiRecords.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The rider's earlier chats as last listed, in the server's order. Roles: "chatId", "title" (as the
// server sent it; may be empty), "closed" (the chat is full).
class AiChatHistoryModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The chat view model owns its history.")

    // The number of chats; 0 for an empty history.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { ChatIdRole = Qt::UserRole + 1, TitleRole, ClosedRole };

    explicit AiChatHistoryModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_chats.size()); }
    const QList<AiChatSummary> &chats() const { return m_chats; }

    void replace(QList<AiChatSummary> chats);
    // Removes every entry with `id`.
    void removeId(const QString &id);

Q_SIGNALS:
    void countChanged();

private:
    QList<AiChatSummary> m_chats;
};
