#pragma once

#include "engine/RideRecord.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>
#include <QString>

// The rides of the device's ride log, newest first, as the ride log screen lists them. Read once
// when the model is made; clear() deletes the whole log. Main thread only.
//
// Roles: "distanceLine" ("12.3 km · 25 min"), "speedLine" ("Ø  29 km/h · Höchstens  50 km/h"),
// "startedLine" (date and time in the device's language).
class RideLogModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    // The number of rides; 0 when nothing is logged.
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { DistanceLineRole = Qt::UserRole + 1, SpeedLineRole, StartedLineRole };

    explicit RideLogModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Removes the stored log and empties the list.
    Q_INVOKABLE void clear();

    static QString distanceLine(const RideRecord &ride);
    static QString speedLine(const RideRecord &ride);
    static QString startedLine(const RideRecord &ride);

Q_SIGNALS:
    void countChanged();

private:
    QList<RideRecord> m_rides;
};
