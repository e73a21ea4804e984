#pragma once

#include "records/ChatRecords.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Conversations as rows of the chat list, as the signed-in rider (`me`) sees them. Replacing the
// list changes the rows in place when the same conversations stand in the same order (their texts
// and dots update without rebuilding the delegates) and resets the model otherwise.
class ConversationRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The chat list view model provides its rows.")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        ConversationIdRole = Qt::UserRole + 1, // text
        OtherUidRole,       // the other rider's id; empty when the conversation names no other
        UsernameRole,       // the other rider's username from the snapshot; may be empty
        AvatarUrlRole,      // text; empty without an avatar
        VerifiedRole,       // bool
        StatusRole,         // "pending", "accepted", "declined" or whatever is stored
        PreviewRole,        // the row's second line
        TimeTextRole,       // the short time of the latest activity
        CreatedTimeTextRole, // the short time of the request
        UnreadRole,         // bool: the other rider wrote after the rider's read mark
        LastMessageTextRole, // the newest message's preview as stored
    };
    Q_ENUM(Role)

    explicit ConversationRows(QObject *parent = nullptr);

    void replace(const QList<Conversation> &conversations, const QString &me);
    const QList<Conversation> &conversations() const { return m_rows; }
    std::optional<Conversation> find(const QString &id) const;

    // The second line of a conversation's row.
    static QString previewOf(const Conversation &conversation, const QString &me);
    static bool isUnread(const Conversation &conversation, const QString &me);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<Conversation> m_rows;
    QString m_me;
};
