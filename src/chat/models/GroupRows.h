#pragma once

#include "records/ChatRecords.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Groups as rows of the chat list (the rider's groups, or the invitations), for the signed-in
// rider `me`. Replacing changes rows in place when the same groups stand in the same order.
class GroupRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The chat list view model provides its rows.")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        GroupIdRole = Qt::UserRole + 1, // text
        NameRole,          // the group's name; may be empty
        PreviewRole,       // groupPreview()
        TimeTextRole,      // the short time of the latest activity; empty without any
        UnreadRole,        // bool: another member wrote last, after the rider's read mark
    };
    Q_ENUM(Role)

    explicit GroupRows(QObject *parent = nullptr);

    void replace(const QList<ChatGroup> &groups, const QString &me);
    const QList<ChatGroup> &groups() const { return m_rows; }
    std::optional<ChatGroup> find(const QString &id) const;

    // The second line of a group's row: the member count while nobody has written, the newest
    // message behind "Du: " when it is `me`'s, and as it stands otherwise.
    static QString groupPreview(const ChatGroup &group, const QString &me);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<ChatGroup> m_rows;
    QString m_me;
};
