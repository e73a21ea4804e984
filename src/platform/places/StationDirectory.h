#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// One fuel or charging station of the station file the app ships (":/places/stations.json"). The
// embedded backend's stations function and the desktop's place search both read it.
struct StationEntry
{
    enum class Kind { fuel, charging };

    QString id;
    Kind kind = Kind::charging;
    QString name;
    QString street;
    QString houseNumber;
    QString postalCode;
    QString city;
    double latitude = 0;
    double longitude = 0;
    // Fuel prices in euro by key ("e5", "e10", "diesel"); empty for charging stations.
    QVariantMap prices;
    // The connectors of a charging station ("Typ 2 · 22 kW"); empty for fuel stations.
    QStringList connections;

    // The one-line address: street, number, postal code and city, as far as present.
    QString address() const;
};

// The station file, read strictly: a damaged entry fails the whole file rather than putting a
// station at the wrong place.
class StationDirectory
{
public:
    // The file the app ships; empty when it cannot be read.
    static const QList<StationEntry> &shipped();
    // The stations of a file's bytes; none, with `error` set, when one entry is not as expected.
    static std::optional<QList<StationEntry>> parse(const QByteArray &json, QString *error);
};
