/*
 * Presents a list of vehicles to QML as a flat model and updates it with as little disturbance to
 * the view as it can. Rows are matched by id and position: the same ids in the same order refresh
 * in place, one missing id becomes a row removal, and anything else resets the model. The texts
 * shown are computed in data() on each read, so storing a changed vehicle and signalling its row
 * is enough.
 */
#include "GarageScooterListModel.h"

#include "text/FeatureText.h"

QString garageSubtitle(const ScooterProfile &scooter)
{
    //: The second line of a garage vehicle: its category label, then brand and model
    return localizedString(QStringLiteral("%1 · %2 %3"))
        .arg(scooter.vehicleCategory.localizedLabel(), scooter.brand, scooter.model);
}

GarageScooterListModel::GarageScooterListModel(QObject *parent) : QAbstractListModel(parent) {}

int GarageScooterListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent, meaning one of the rows, reports none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant GarageScooterListModel::data(const QModelIndex &index, int role) const
{
    // Refuses indexes that are invalid, out of range or from another model, so the at() below
    // stays within bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ScooterProfile &scooter = m_rows.at(index.row());
    switch (role) {
    case ScooterIdRole:
        return scooter.id;
    case Qt::DisplayRole:
    case DisplayNameRole:
        return displayName(scooter);
    case SubtitleRole:
        return garageSubtitle(scooter);
    case CategoryRole:
        return scooter.vehicleCategory.rawValue();
    case NicknameRole:
        return scooter.nickname;
    case PhotoUrlRole:
        return scooter.photoUrl.value_or(QString());
    case IsSelectedRole:
        return scooter.isSelected;
    default:
        return {};
    }
}

QHash<int, QByteArray> GarageScooterListModel::roleNames() const
{
    return {{ScooterIdRole, "scooterId"},   {DisplayNameRole, "displayName"}, {SubtitleRole, "subtitle"},
            {CategoryRole, "category"},     {NicknameRole, "nickname"},       {PhotoUrlRole, "photoUrl"},
            {IsSelectedRole, "isSelected"}};
}

void GarageScooterListModel::replace(const QList<ScooterProfile> &scooters)
{
    // Compares ids only; contents are compared afterwards, row by row. Two empty lists count as
    // the same and emit nothing.
    bool sameRows = scooters.size() == m_rows.size();
    for (qsizetype i = 0; sameRows && i < scooters.size(); ++i)
        sameRows = scooters.at(i).id == m_rows.at(i).id;
    if (sameRows) {
        for (qsizetype i = 0; i < scooters.size(); ++i) {
            if (scooters.at(i) == m_rows.at(i))
                continue;
            m_rows[i] = scooters.at(i);
            // No roles are named, which tells views to read all of them again; the display name
            // and subtitle depend on several fields.
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
        }
        return;
    }
    // A row that merely went away is removed alone, so the list keeps its other delegates.
    if (scooters.size() + 1 == m_rows.size()) {
        // Finds the first position where the ids part. With rows A, B, C and new A, C it stops at
        // 1, and C is then compared with the old row 2. If the last row went away, it stops at the
        // end and the second loop has nothing to check.
        qsizetype gone = 0;
        while (gone < scooters.size() && scooters.at(gone).id == m_rows.at(gone).id)
            ++gone;
        bool restMatches = true;
        for (qsizetype i = gone; restMatches && i < scooters.size(); ++i)
            restMatches = scooters.at(i).id == m_rows.at(i + 1).id;
        if (restMatches) {
            beginRemoveRows({}, int(gone), int(gone));
            m_rows.removeAt(gone);
            endRemoveRows();
            Q_EMIT countChanged();
            // The ids now agree, so this second pass takes the in-place branch and refreshes
            // remaining rows that changed as well, such as a selection that moved to another
            // vehicle.
            replace(scooters);
            return;
        }
    }
    // Additions, reorderings and larger changes end here. countChanged follows even when the
    // number of rows is equal.
    beginResetModel();
    m_rows = scooters;
    endResetModel();
    Q_EMIT countChanged();
}

#include "moc_GarageScooterListModel.cpp"
