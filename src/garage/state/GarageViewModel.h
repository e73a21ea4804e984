#pragma once

#include "AddScooterForm.h"
#include "GarageScooterListModel.h"
#include "store/GarageRepository.h"
#include "store/ScooterModelRepository.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <optional>

// The state behind the garage tab: the rider's vehicles, the catalogue for the add sheet, the load
// state and a one-line message after a failed action. Every operation takes the signed-in rider's
// uid, never throws, and reports through `toast` or `loadError`. Operations are not serialised: two
// started close together interleave, and each reload overwrites the list with what the store holds.
class GarageViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The vehicles in the store's order.
    Q_PROPERTY(GarageScooterListModel *scooters READ scooterList CONSTANT)
    // The active vehicle's fields (see activeScooterData()); empty while the garage is empty.
    Q_PROPERTY(QVariantMap activeScooter READ activeScooterData NOTIFY scootersChanged)
    // The catalogue, sorted, as maps of "vehicleCategory", "brand" and "model"; empty when unread.
    Q_PROPERTY(QVariantList models READ modelsData NOTIFY modelsChanged)
    // True while load() runs.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // Why the last load could not read the garage; empty when it could.
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadErrorChanged)
    // The message after a failed action; empty when there is none. The screen clears it.
    Q_PROPERTY(QString toast READ toast WRITE setToast NOTIFY toastChanged)
    // The most characters (as a reader counts them) a vehicle's name holds; the rename field refuses more.
    Q_PROPERTY(int nicknameLimit READ nicknameLimit CONSTANT)

public:
    // The largest picked picture that is prepared for upload, in bytes.
    static constexpr qint64 maxPictureBytes = 31'457'280;
    // The longer side of an uploaded photo, in pixels, and its JPEG quality.
    static constexpr int photoLongSide = 1600;
    static constexpr int photoQuality = 85;

    explicit GarageViewModel(QObject *parent = nullptr);

    GarageScooterListModel *scooterList() { return &m_list; }
    const QList<ScooterProfile> &scooters() const { return m_list.scooters(); }
    QVariantMap activeScooterData() const;
    const QList<ScooterModel> &models() const { return m_models; }
    QVariantList modelsData() const;
    bool isLoading() const { return m_isLoading; }
    QString loadError() const { return m_loadError.value_or(QString()); }
    bool hasLoadError() const { return m_loadError.has_value(); }
    QString toast() const { return m_toast.value_or(QString()); }
    static int nicknameLimit() { return AddScooterRules::nicknameLimit; }
    void setToast(const QString &toast);

    QCoro::Task<> load(QString uid);
    // `scooter.ownerUid` names the garage written to; `uid` the one read back.
    QCoro::Task<> add(ScooterProfile scooter, std::optional<QByteArray> photo, QString uid);
    QCoro::Task<> rename(ScooterProfile scooter, QString name, QString uid);
    QCoro::Task<> updatePhoto(QString id, QByteArray data, QString uid);
    QCoro::Task<> remove(ScooterProfile scooter, QString uid);
    QCoro::Task<> select(ScooterProfile scooter, QString uid);

    // The screen's ways in. A profile map carries the fields of ScooterProfile::asFirestoreData();
    // a picked photo is a local file (an empty or unreadable one counts as no photo).
    Q_INVOKABLE void startLoad(const QString &uid);
    Q_INVOKABLE void startAdd(const QVariantMap &profile, const QUrl &photo, const QString &uid);
    Q_INVOKABLE void startRename(const QString &scooterId, const QString &name, const QString &uid);
    Q_INVOKABLE void startUpdatePhoto(const QString &scooterId, const QUrl &photo, const QString &uid);
    Q_INVOKABLE void startDelete(const QString &scooterId, const QString &uid);
    Q_INVOKABLE void startSelect(const QString &scooterId, const QString &uid);

    // The bytes of a picked local file, read no further than one byte past maxPictureBytes (so a
    // larger file is still refused as too large); none when it cannot be read or is empty.
    static std::optional<QByteArray> readPickedPhoto(const QUrl &file);

Q_SIGNALS:
    void scootersChanged();
    void modelsChanged();
    void isLoadingChanged();
    void loadErrorChanged();
    void toastChanged();

private:
    // Shrinks and re-encodes a picture, then uploads it; throws GarageError::undecodable() when the
    // picture is too large or cannot be read.
    QCoro::Task<> uploadPhoto(QString id, QByteArray data);
    // Reads the garage into the list; false (leaving the list) when the read failed.
    QCoro::Task<bool> reloadQuietly(QString uid);
    std::optional<ScooterProfile> findScooter(const QString &id) const;
    void setScooters(const QList<ScooterProfile> &scooters);
    void setLoading(bool loading);
    void setLoadError(std::optional<QString> error);
    void setModels(QList<ScooterModel> models);

    GarageRepository m_garage;
    ScooterModelRepository m_modelRepo;
    GarageScooterListModel m_list;
    QList<ScooterModel> m_models;
    bool m_isLoading = false;
    std::optional<QString> m_loadError;
    std::optional<QString> m_toast;
};
