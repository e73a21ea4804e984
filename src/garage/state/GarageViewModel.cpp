/*
 * Runs the garage's operations as coroutines and publishes their results as QML properties. The
 * start… methods check their arguments and launch a coroutine, which awaits a repository and then
 * writes through the private setters. Those setters are where change signals are emitted, and the
 * list model is the only holder of the vehicles. Removing and selecting change the list before the
 * store answers; renaming waits for the answer. After each wait, a coroutine checks that the view
 * model still exists before touching it.
 */
#include "GarageViewModel.h"

#include "store/GarageError.h"

#include "images/JpegDownscale.h"
#include "text/FeatureText.h"
#include "text/Graphemes.h"

#include <QFile>
#include <QPointer>

GarageViewModel::GarageViewModel(QObject *parent) : QObject(parent) {}

QVariantMap GarageViewModel::activeScooterData() const
{
    const std::optional<ScooterProfile> active = activeScooter(scooters());
    if (!active)
        return {};
    QVariantMap data = active->asFirestoreData();
    // Overwrites the record's own entry so that QML gets a string even without a photo; hasPhoto
    // keeps the difference between no photo and an empty address.
    data.insert(QStringLiteral("photoUrl"), active->photoUrl.value_or(QString()));
    data.insert(QStringLiteral("hasPhoto"), active->photoUrl.has_value());
    data.insert(QStringLiteral("displayName"), displayName(*active));
    data.insert(QStringLiteral("subtitle"), garageSubtitle(*active));
    return data;
}

QVariantList GarageViewModel::modelsData() const
{
    QVariantList list;
    for (const ScooterModel &model : m_models) {
        list.append(QVariantMap{{QStringLiteral("vehicleCategory"), model.vehicleCategory.rawValue()},
                                {QStringLiteral("brand"), model.brand},
                                {QStringLiteral("model"), model.model}});
    }
    return list;
}

void GarageViewModel::setToast(const QString &toast)
{
    // An empty text means no message, so clearing an already clear toast emits nothing. Repeating
    // the message still shown emits nothing either.
    const std::optional<QString> next = toast.isEmpty() ? std::nullopt : std::optional<QString>(toast);
    if (next == m_toast)
        return;
    m_toast = next;
    Q_EMIT toastChanged();
}

void GarageViewModel::setScooters(const QList<ScooterProfile> &scooters)
{
    // The model changes first, so handlers of scootersChanged, such as the activeScooter binding,
    // read the new rows.
    m_list.replace(scooters);
    Q_EMIT scootersChanged();
}

void GarageViewModel::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

void GarageViewModel::setLoadError(std::optional<QString> error)
{
    if (m_loadError == error)
        return;
    m_loadError = std::move(error);
    Q_EMIT loadErrorChanged();
}

void GarageViewModel::setModels(QList<ScooterModel> models)
{
    if (m_models == models)
        return;
    m_models = std::move(models);
    Q_EMIT modelsChanged();
}

std::optional<ScooterProfile> GarageViewModel::findScooter(const QString &id) const
{
    for (const ScooterProfile &scooter : scooters()) {
        if (scooter.id == id)
            return scooter;
    }
    return std::nullopt;
}

QCoro::Task<> GarageViewModel::load(QString uid)
{
    // The object can be destroyed while the coroutine is suspended; the QPointer then turns null,
    // and members must not be touched. The uid is taken by value because a reference could dangle
    // after the first wait.
    QPointer<GarageViewModel> self(this);
    setLoading(true);
    setLoadError(std::nullopt);
    try {
        const QList<ScooterProfile> scooters = co_await m_garage.getScooters(uid);
        if (!self)
            co_return;
        setScooters(scooters);
    } catch (...) {
        if (!self)
            co_return;
        setLoadError(describeGarageFailure(std::current_exception()));
    }
    // Read separately, so a garage failure does not keep the catalogue from loading. A catalogue
    // failure is not reported; it just leaves the suggestions empty.
    try {
        QList<ScooterModel> models = co_await m_modelRepo.getModels();
        if (!self)
            co_return;
        setModels(std::move(models));
    } catch (...) {
        if (!self)
            co_return;
        setModels({});
    }
    setLoading(false);
}

QCoro::Task<bool> GarageViewModel::reloadQuietly(QString uid)
{
    QPointer<GarageViewModel> self(this);
    try {
        const QList<ScooterProfile> scooters = co_await m_garage.getScooters(uid);
        if (!self)
            co_return false;
        setScooters(scooters);
        co_return true;
    } catch (...) {
        // Touches no member, so it needs no check of self.
        co_return false;
    }
}

QCoro::Task<> GarageViewModel::add(ScooterProfile scooter, std::optional<QByteArray> photo, QString uid)
{
    QPointer<GarageViewModel> self(this);
    // Carries the exception out of the handler, because C++ forbids co_await inside a catch block
    // and the failure path has to await a reload.
    std::exception_ptr failure;
    try {
        const QString id = co_await m_garage.addScooter(scooter);
        if (!self)
            co_return;
        // The photo needs the id the store has just given, so the vehicle is stored first. If the
        // upload throws, the vehicle remains stored and the failure path below reports the error.
        if (photo)
            co_await uploadPhoto(id, *photo);
        if (!self)
            co_return;
        const QList<ScooterProfile> scooters = co_await m_garage.getScooters(uid);
        if (!self)
            co_return;
        setScooters(scooters);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self)
        co_return;
    setToast(featureText(QStringLiteral("Speichern fehlgeschlagen: "), QStringLiteral("Saving failed: "))
             + describeGarageFailure(failure));
    // A vehicle stored without its picture still shows.
    co_await reloadQuietly(uid);
}

QCoro::Task<> GarageViewModel::rename(ScooterProfile scooter, QString name, QString uid)
{
    QPointer<GarageViewModel> self(this);
    // Removes line breaks at the ends too, unlike trimSpaces() in the add form. The name may
    // become empty.
    const QString trimmed = name.trimmed();
    try {
        co_await m_garage.renameScooter(uid, scooter.id, trimmed);
    } catch (...) {
        if (self) {
            setToast(featureText(QStringLiteral("Umbenennen fehlgeschlagen: "), QStringLiteral("Renaming failed: "))
                     + describeGarageFailure(std::current_exception()));
        }
        co_return;
    }
    if (!self)
        co_return;
    // Copied after the wait, not before, so that list changes made meanwhile are kept. If the
    // vehicle has gone by then, no entry matches and the list stays as it is.
    QList<ScooterProfile> updated = scooters();
    for (ScooterProfile &entry : updated) {
        if (entry.id == scooter.id) {
            entry.nickname = Graphemes::left(trimmed, nicknameLimit());
            break;
        }
    }
    setScooters(updated);
}

QCoro::Task<> GarageViewModel::updatePhoto(QString id, QByteArray data, QString uid)
{
    QPointer<GarageViewModel> self(this);
    try {
        // An upload failure ends the operation with the old list in place. A later read failure
        // also shows a toast, although the new photo is already stored.
        co_await uploadPhoto(id, std::move(data));
    } catch (...) {
        if (self)
            setToast(describeGarageFailure(std::current_exception()));
        co_return;
    }
    if (!self)
        co_return;
    try {
        const QList<ScooterProfile> scooters = co_await m_garage.getScooters(uid);
        if (self)
            setScooters(scooters);
    } catch (...) {
        if (self)
            setToast(describeGarageFailure(std::current_exception()));
    }
}

QCoro::Task<> GarageViewModel::remove(ScooterProfile scooter, QString uid)
{
    QPointer<GarageViewModel> self(this);
    // The row disappears at once. The copy is needed because scooters() refers to the model's own
    // list, which replace() compares with the new one.
    QList<ScooterProfile> remaining = scooters();
    remaining.removeIf([&scooter](const ScooterProfile &entry) { return entry.id == scooter.id; });
    setScooters(remaining);
    try {
        co_await m_garage.deleteScooter(uid, scooter.id);
    } catch (...) {
        if (!self)
            co_return;
        // One text in every device language.
        setToast(QStringLiteral("Löschen fehlgeschlagen: ") + describeGarageFailure(std::current_exception()));
    }
    if (!self)
        co_return;
    // After a failure too, so that a vehicle that was not deleted comes back.
    co_await reloadQuietly(uid);
}

QCoro::Task<> GarageViewModel::select(ScooterProfile scooter, QString uid)
{
    QPointer<GarageViewModel> self(this);
    QList<ScooterProfile> flipped = scooters();
    // Sets the flag on each row, not just the chosen one, so that at most the rows with this id
    // are selected. The ids are unchanged, so the model refreshes in place.
    for (ScooterProfile &entry : flipped)
        entry.isSelected = entry.id == scooter.id;
    setScooters(flipped);
    try {
        co_await m_garage.selectScooter(uid, scooter.id);
    } catch (...) {
        // The flags stay flipped until the next load shows what the store holds.
        if (self)
            setToast(QStringLiteral("Auswahl fehlgeschlagen: ") + describeGarageFailure(std::current_exception()));
    }
}

QCoro::Task<> GarageViewModel::uploadPhoto(QString id, QByteArray data)
{
    // The size is checked before decoding, to spare the work and memory on a huge picture. Being
    // in a coroutine, the throw reaches the caller at its co_await.
    if (data.size() > maxPictureBytes)
        throw GarageError::undecodable();
    const std::optional<QByteArray> jpeg = downscaledJPEG(data, JpegDownscale{photoLongSide, photoQuality});
    if (!jpeg)
        throw GarageError::undecodable();
    co_await m_garage.updatePhoto(id, *jpeg);
}

std::optional<QByteArray> GarageViewModel::readPickedPhoto(const QUrl &file)
{
    if (!file.isLocalFile())
        return std::nullopt;
    QFile picked(file.toLocalFile());
    if (!picked.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The extra byte marks an oversized file without reading it whole: a 50,000,000-byte file
    // yields 31,457,281 bytes, which uploadPhoto() refuses. An exact limit would pass a truncated
    // picture on as complete.
    QByteArray bytes = picked.read(maxPictureBytes + 1);
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

void GarageViewModel::startLoad(const QString &uid)
{
    // The returned task is dropped on purpose here and in the other start… methods: QCoro starts
    // it at once and lets it run on without its handle.
    if (!uid.isEmpty())
        load(uid);
}

void GarageViewModel::startAdd(const QVariantMap &profile, const QUrl &photo, const QString &uid)
{
    if (uid.isEmpty())
        return;
    // The id is empty because the store assigns it. The owner is set afterwards, so the uid given
    // here wins over one in the map.
    ScooterProfile scooter = ScooterProfile::fromDocument(QString(), profile);
    scooter.ownerUid = uid;
    // A chosen photo that cannot be read counts as none, and the vehicle is added without it.
    add(scooter, photo.isEmpty() ? std::nullopt : readPickedPhoto(photo), uid);
}

void GarageViewModel::startRename(const QString &scooterId, const QString &name, const QString &uid)
{
    // Works on a copy of the listed vehicle, so an id no longer in the list, for instance after a
    // removal, does nothing.
    const std::optional<ScooterProfile> scooter = findScooter(scooterId);
    if (!uid.isEmpty() && scooter)
        rename(*scooter, name, uid);
}

void GarageViewModel::startUpdatePhoto(const QString &scooterId, const QUrl &photo, const QString &uid)
{
    if (uid.isEmpty() || scooterId.isEmpty())
        return;
    // A picture that cannot be read as data is dropped without a message.
    const std::optional<QByteArray> data = readPickedPhoto(photo);
    if (data)
        updatePhoto(scooterId, *data, uid);
}

void GarageViewModel::startDelete(const QString &scooterId, const QString &uid)
{
    const std::optional<ScooterProfile> scooter = findScooter(scooterId);
    if (!uid.isEmpty() && scooter)
        remove(*scooter, uid);
}

void GarageViewModel::startSelect(const QString &scooterId, const QString &uid)
{
    const std::optional<ScooterProfile> scooter = findScooter(scooterId);
    if (!uid.isEmpty() && scooter)
        select(*scooter, uid);
}

#include "moc_GarageViewModel.cpp"
