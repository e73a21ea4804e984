#pragma once

#include "MobilityStation.h"

#include "core/Cancellation.h"
#include "sensors/LocationService.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <optional>

// The stations search of the stations map: charging or fuel by the active vehicle, one position
// fix, the place search around it (shown at once, nearest first), then the backend's stations,
// which replace those when the backend has a provider and answers for the same kind. Every way back
// to idle clears `busy`; leaving the screen (cancel()) drops whatever still runs without a message.
class MobilityViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The stations in list order, as maps of "key", "id", "name", "address", "latitude",
    // "longitude", "detail"; empty before the first search.
    Q_PROPERTY(QVariantList stations READ stationRows NOTIFY stationsChanged)
    // The last notice for the rider; empty when there is none. The screen's toast clears it.
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
    // A search is running.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The source line under the map; may be empty.
    Q_PROPERTY(QString attribution READ attribution NOTIFY attributionChanged)
    // Brand and model of the active vehicle; empty without one.
    Q_PROPERTY(QString vehicle READ vehicle NOTIFY vehicleChanged)
    // True: charging stations; false: fuel.
    Q_PROPERTY(bool electric READ electric WRITE setElectric NOTIFY electricChanged)
    // A place search has completed at least once.
    Q_PROPERTY(bool searched READ searched NOTIFY searchedChanged)
    // The map's region: "latitude", "longitude" (centre), "latitudeSpan", "longitudeSpan", degrees.
    Q_PROPERTY(QVariantMap region READ region WRITE setRegion NOTIFY regionChanged)

public:
    // The span of the searched region, degrees; a fix older or newer than this is not used.
    static constexpr double searchSpan = 0.15;
    static constexpr qint64 staleFixMs = 120'000;

    explicit MobilityViewModel(QObject *parent = nullptr);
    ~MobilityViewModel() override;

    const QList<MobilityStation> &stations() const { return m_stations; }
    QVariantList stationRows() const;
    QString message() const { return m_message.value_or(QString()); }
    bool hasMessage() const { return m_message.has_value(); }
    void setMessage(const QString &message);
    bool busy() const { return m_busy; }
    QString attribution() const { return m_attribution; }
    QString vehicle() const { return m_vehicle; }
    bool electric() const { return m_electric; }
    void setElectric(bool electric);
    bool searched() const { return m_searched; }
    QVariantMap region() const { return m_region; }
    void setRegion(const QVariantMap &region);

    // Presets `electric` and `vehicle` from the signed-in rider's active vehicle; changes nothing
    // without a rider, without vehicles or when the garage cannot be read.
    QCoro::Task<> configure();
    Q_INVOKABLE void startConfigure() { configure(); }
    // Starts a search unless one runs.
    Q_INVOKABLE void load();
    // Stops the search, the wait for a position and the wait for permission.
    Q_INVOKABLE void cancel();
    // Opens the station of row `row` in the maps application; false when it could not.
    Q_INVOKABLE bool openInMaps(int row) const;

Q_SIGNALS:
    void stationsChanged();
    void messageChanged();
    void busyChanged();
    void attributionChanged();
    void vehicleChanged();
    void electricChanged();
    void searchedChanged();
    void regionChanged();

private:
    void onAuthorizationChanged(LocationService::Authorization authorization);
    QCoro::Task<> requestFix(quint64 generation);
    void useFix(const LocationFix &fix);
    QCoro::Task<> runSearch(LocationFix fix, CancellationToken token, quint64 generation);
    // Whether the work of `generation` still owns the state.
    bool isCurrent(quint64 generation) const { return generation == m_generation; }
    void setBusy(bool busy);
    void setStations(QList<MobilityStation> stations);
    void setAttribution(const QString &attribution);

    QList<MobilityStation> m_stations;
    std::optional<QString> m_message;
    bool m_busy = false;
    QString m_attribution;
    QString m_vehicle;
    bool m_electric = true;
    bool m_searched = false;
    QVariantMap m_region;
    // Each load or cancel starts a new generation; late answers of an older one are dropped.
    quint64 m_generation = 0;
    bool m_waitingForPermission = false;
    std::optional<CancellationSource> m_search;
};
