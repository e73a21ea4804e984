#pragma once

#include "records/ChatRecords.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The messages of one thread, oldest first, for the signed-in rider `me`. A new window that extends
// the old one at its end appends rows; one whose rows stand as before changes them in place; any
// other resets the model.
class MessageRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A thread view model provides its messages.")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        MessageIdRole = Qt::UserRole + 1, // text
        SenderUidRole,   // text
        TextRole,        // the message as written; empty for a position, a note for a withheld one
        MineRole,        // bool: the signed-in rider wrote it
        TimeTextRole,    // the short time of the message
        HasLocationRole, // bool
        LatitudeRole,    // double; 0 without a position
        LongitudeRole,   // double; 0 without a position
        ReportKeyRole,   // the key the rider's reports name the message by
    };
    Q_ENUM(Role)

    explicit MessageRows(QObject *parent = nullptr);

    // `parentPath` is "conversations/<id>" or "groups/<id>".
    void replace(const QList<ChatMessage> &messages, const QString &me, const QString &parentPath);
    const QList<ChatMessage> &messages() const { return m_rows; }
    std::optional<ChatMessage> find(const QString &id) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<ChatMessage> m_rows;
    QString m_me;
    QString m_parentPath;
};
