#include "AdminUserListModel.h"

#include <algorithm>

namespace {

QVariantMap userRow(const User &user)
{
    QVariantMap row = user.asFirestoreData();
    row.insert(QStringLiteral("uid"), user.uid);
    return row;
}

bool sameRiders(const QList<User> &before, const QList<User> &after)
{
    return std::equal(before.cbegin(), before.cend(), after.cbegin(), after.cend(),
                      [](const User &a, const User &b) { return a.uid == b.uid; });
}

} // namespace

AdminUserListModel::AdminUserListModel(QObject *parent) : QAbstractListModel(parent) {}

QVariantMap AdminUserListModel::userAt(int row) const
{
    return row >= 0 && row < m_users.size() ? userRow(m_users.at(row)) : QVariantMap();
}

void AdminUserListModel::replace(QList<User> users)
{
    if (!sameRiders(m_users, users)) {
        const bool countChanges = users.size() != m_users.size();
        beginResetModel();
        m_users = std::move(users);
        endResetModel();
        if (countChanges)
            Q_EMIT countChanged();
        return;
    }
    for (qsizetype row = 0; row < users.size(); ++row)
        setUser(row, users.at(row));
}

void AdminUserListModel::setUser(qsizetype row, const User &user)
{
    if (row < 0 || row >= m_users.size() || userRow(m_users.at(row)) == userRow(user))
        return;
    m_users[row] = user;
    const QModelIndex changed = index(int(row));
    Q_EMIT dataChanged(changed, changed, {UserRole});
}

int AdminUserListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_users.size());
}

QVariant AdminUserListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || role != UserRole)
        return {};
    return userRow(m_users.at(index.row()));
}

QHash<int, QByteArray> AdminUserListModel::roleNames() const
{
    return {{UserRole, QByteArrayLiteral("user")}};
}

#include "moc_AdminUserListModel.cpp"
