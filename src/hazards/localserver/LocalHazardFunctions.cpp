/*
 * Answers the hazard-report calls inside the embedded backend, keeping reports as documents and
 * their pictures as files. registerLocalHazardFunctions ties each call name to a coroutine and
 * gives them all one shared HazardServer, so a report's state lives in the store and not in memory
 * between calls. A handler settles who is calling and checks the request before it writes, so a
 * refused request leaves the store unchanged. Submitting either confirms a live twin or stores a
 * new document. Expiry is a filter at read time: a report past expiresAt leaves the riders' lists
 * while its document stays visible to moderators.
 */
#include "LocalHazardFunctions.h"

#include "localserver/ModeratorRole.h"
#include "model/HazardCalls.h"
#include "model/HazardGate.h"
#include "model/HazardPin.h"

#include "backend/BackendError.h"
#include "backend/DocumentDatabase.h"
#include "backend/FileStorage.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "core/Clock.h"
#include "sensors/LocationFix.h"
#include "text/DictionaryReaders.h"
#include "text/Graphemes.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The backend parts the handlers share. The pointers are borrowed and used without a null check.
// Coroutines take the struct through a shared_ptr passed by value, so it stays alive while a call
// is suspended.
struct HazardServer
{
    DocumentDatabase *database = nullptr;
    FileStorage *storage = nullptr;
    Clock *clock = nullptr;
    // Only getHazardReportConfig reads this; submitHazardReport accepts both categories and free
    // text whatever the value.
    int schemaVersion = 2;
};

using HazardServerPtr = std::shared_ptr<const HazardServer>;

const QString hazardCollection = QStringLiteral("hazardReports");
constexpr qint64 hourMs = 60 * 60 * 1000;
// Upper bound for a category report's life and the whole life of a text report, in both cases
// counted from its creation.
constexpr qint64 longestLifeMs = 12 * hourMs;
constexpr double nearbyMeters = 25'000;
// Inclusive, and measured between positions already rounded on submission, so two spots slightly
// more than 100 m apart can still merge.
constexpr double mergeMeters = 100;
// Caps the nearby list and the moderators' list; a rider's own list has no cap.
constexpr int listLimit = 200;
constexpr int shortestText = 3;
constexpr int longestText = 500;
constexpr qsizetype maxHazardPictureBytes = 2 * 1024 * 1024;
constexpr int maxHazardPictureSide = 1280;

// Degrees. The default 0, 0 is itself a valid place, so a missing position is expressed by an
// empty optional and not by this value.
struct HazardPosition
{
    double latitude = 0;
    double longitude = 0;
};

// The speed the caller measured: a number from 0 to the standing limit, else the call is refused.
void requireStanding(const QVariantMap &request)
{
    // hazardNumber yields nothing for flags, text and non-finite values, so a speed sent as true
    // or "1" is refused instead of being converted to 1.
    const std::optional<double> speed = hazardNumber(request, QStringLiteral("speedMps"));
    if (!speed || *speed < 0)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"speedMps\" is missing or invalid."));
    // Exactly 2.5 m/s still passes. Riding too fast gets its own code, which lets a client tell it
    // from a malformed request.
    if (*speed > HazardGate::standingSpeedMps)
        throw refuse(BackendCode::FailedPrecondition, QStringLiteral("Reports only while standing still."));
}

// The location record's position, checked to lie on the Earth.
HazardPosition requirePosition(const QVariantMap &request)
{
    const QVariant location = request.value(QStringLiteral("location"));
    if (location.typeId() != QMetaType::QVariantMap)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"location\" is missing."));
    const QVariantMap record = location.toMap();
    const std::optional<double> latitude = hazardNumber(record, QStringLiteral("latitude"));
    const std::optional<double> longitude = hazardNumber(record, QStringLiteral("longitude"));
    // The limits are inclusive: latitude 90 and longitude -180 pass, 90.1 does not.
    if (!latitude || !longitude || std::abs(*latitude) > 90 || std::abs(*longitude) > 180)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("The position is invalid."));
    return {*latitude, *longitude};
}

// Rounds to four decimals: 52.51637 becomes 525163.7, then 525164, then 52.5164. std::round takes
// halves away from zero, so negative coordinates mirror positive ones.
double roundedCoordinate(double degrees)
{
    return std::round(degrees * 10'000.0) / 10'000.0;
}

// Uses LocationFix::distanceTo, the same measure HazardGate applies to two fixes; only the
// coordinates of the temporary fixes are filled in.
double metresBetween(const HazardPosition &a, const HazardPosition &b)
{
    LocationFix from;
    from.latitude = a.latitude;
    from.longitude = a.longitude;
    LocationFix to;
    to.latitude = b.latitude;
    to.longitude = b.longitude;
    return from.distanceTo(to);
}

// Reads a position back only when hasLocation is a real true and both numbers are usable. Anything
// else counts as no position, which keeps the report out of the nearby list and out of merging.
std::optional<HazardPosition> storedPosition(const QVariantMap &report)
{
    const QVariant flag = report.value(QStringLiteral("hasLocation"));
    if (flag.typeId() != QMetaType::Bool || !flag.toBool())
        return std::nullopt;
    const std::optional<double> latitude = hazardNumber(report, QStringLiteral("latitude"));
    const std::optional<double> longitude = hazardNumber(report, QStringLiteral("longitude"));
    if (!latitude || !longitude)
        return std::nullopt;
    return HazardPosition{*latitude, *longitude};
}

// Strict on purpose of type: a missing key, a number or a text reads as false, without QVariant's
// conversions.
bool storedFlag(const QVariantMap &report, const QString &key)
{
    const QVariant value = report.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// The id becomes part of a document path and, through picturePath, of a file path, so handlers
// must take it from here and not straight from the request.
QString requireReportId(const QVariantMap &request)
{
    const QString id = str(request, QStringLiteral("reportId")).value_or(QString());
    if (!isValidPathId(id))
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"reportId\" is missing or invalid."));
    return id;
}

// The optional picture of a text report: standard Base64 of a JPEG within the size caps.
std::optional<QByteArray> optionalPicture(const QVariantMap &request)
{
    if (!request.contains(QStringLiteral("imageBase64")))
        return std::nullopt;
    const std::optional<QString> encoded = str(request, QStringLiteral("imageBase64"));
    // Bounds the work before decoding. For 2,097,152 bytes the limit is (2,097,152 + 2) / 3 * 4 =
    // 2,796,204 characters, the padded Base64 length of a picture of exactly the largest size.
    if (!encoded || encoded->isEmpty() || encoded->size() > (maxHazardPictureBytes + 2) / 3 * 4)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("The picture is missing or larger than 2 MiB."));
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(encoded->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The length check alone is not exact: 2,796,204 unpadded characters decode to 2,097,153
    // bytes, one too many, so the decoded size is checked again. Decoding stops at the first
    // invalid character, and the three leading bytes are those a JPEG starts with.
    if (!decoded || decoded.decoded.size() > maxHazardPictureBytes || !decoded.decoded.startsWith("\xFF\xD8\xFF"))
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("The picture is no JPEG."));
    QBuffer buffer;
    buffer.setData(decoded.decoded);
    buffer.open(QIODevice::ReadOnly);
    // Naming the format makes the reader use its JPEG handler. size() takes the dimensions from
    // the picture's header, so an oversized picture is refused without decoding its pixels.
    QImageReader reader(&buffer, "jpeg");
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid() || std::max(size.width(), size.height()) > maxHazardPictureSide)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("The picture is no JPEG of at most 1280 pixels a side."));
    return decoded.decoded;
}

QString picturePath(const QString &reportId)
{
    return QStringLiteral("hazardReports/%1.jpg").arg(reportId);
}

// Lets a delete finish when the file is already gone; any other storage failure reaches the
// caller.
QCoro::Task<> deleteHazardPicture(HazardServerPtr server, QString reportId)
{
    try {
        co_await server->storage->deleteObject(picturePath(reportId));
    } catch (const BackendError &error) {
        // Already gone is what deleting wants.
        if (error.code() != int(BackendCode::NotFound))
            throw;
    }
}

// One hour per confirmation from now, never beyond 12 hours after creation. A report made at 10:00
// and confirmed a second time at 10:30 ends at 12:30; with five confirmations at 20:00 it would
// reach 01:00, but the cap holds it at 22:00. The clamp treats a count below 1 as 1.
qint64 lifeEnd(qint64 createdAt, qint64 now, qint64 confirmations)
{
    return std::min(createdAt + longestLifeMs, now + std::clamp<qint64>(confirmations, 1, 12) * hourMs);
}

// Dictionaries built outside the coroutines: g++ 12 rejects braced maps inside their bodies.
QVariantMap hazardAnswer(const QString &key, const QVariant &value)
{
    return {{key, value}};
}

// `id` names the existing report when `merged` is true and the newly stored one otherwise.
QVariantMap submitAnswer(bool merged, const QString &id)
{
    return {{QStringLiteral("merged"), merged}, {QStringLiteral("id"), id}};
}

QVariantMap confirmationFields(qint64 confirmations, const QStringList &confirmedBy, qint64 expiresAt)
{
    return {{QStringLiteral("confirmations"), confirmations},
            {QStringLiteral("confirmedBy"), QVariant(confirmedBy)},
            {QStringLiteral("expiresAt"), expiresAt}};
}

// Detaches the author while the report lives on: the count is reset to the riders who remain, and
// expiresAt is not among the fields, so the end of life stays as it was.
QVariantMap withdrawnFields(const QVariantList &others)
{
    return {{QStringLiteral("authorUid"), QString()},
            {QStringLiteral("confirmedBy"), others},
            {QStringLiteral("confirmations"), qint64(others.size())}};
}

// The fields common to both kinds of report; submitHazardReport adds the category, text, expiry
// and position. The author counts as the first confirmation, which is why the count starts at 1
// and the list already holds `uid`.
QVariantMap newReportFields(const QString &uid, qint64 now)
{
    return {{QStringLiteral("authorUid"), uid},
            {QStringLiteral("createdAt"), now},
            {QStringLiteral("confirmations"), 1},
            {QStringLiteral("confirmedBy"), QVariantList{uid}},
            {QStringLiteral("hidden"), false},
            {QStringLiteral("hasImage"), false}};
}

// The shape shared by the nearby, own and moderators' lists. It picks fields one by one, so
// authorUid and confirmedBy stay behind; a new field of the document is not sent until it is added
// here. Without a stored position the coordinate keys are absent, not zero.
QVariantMap publicEntry(const DocumentSnapshot &report)
{
    QVariantMap entry{{QStringLiteral("id"), report.id},
                      {QStringLiteral("category"), str(report.data, QStringLiteral("category")).value_or(QString())},
                      {QStringLiteral("text"), str(report.data, QStringLiteral("text")).value_or(QString())},
                      {QStringLiteral("createdAt"), int64(report.data, QStringLiteral("createdAt"))},
                      {QStringLiteral("confirmations"), std::max<qint64>(1, int64(report.data, QStringLiteral("confirmations")))}};
    if (const std::optional<HazardPosition> position = storedPosition(report.data)) {
        entry.insert(QStringLiteral("latitude"), position->latitude);
        entry.insert(QStringLiteral("longitude"), position->longitude);
    }
    return entry;
}

QCoro::Task<QVariant> getHazardReportConfig(HazardServerPtr server, QVariantMap, CallContext context)
{
    requireCaller(context);
    co_return hazardAnswer(QStringLiteral("schemaVersion"), server->schemaVersion);
}

// A live report of `category` within mergeMeters of `position`, if any.
QCoro::Task<std::optional<DocumentSnapshot>> nearbyTwin(HazardServerPtr server, QString category, HazardPosition position)
{
    const Query live = Query(CollectionPath(hazardCollection))
                           .where(QStringLiteral("category"), Query::Op::Equal, category)
                           .where(QStringLiteral("expiresAt"), Query::Op::Greater, server->clock->nowMs());
    const QuerySnapshot snapshot = co_await server->database->getDocuments(live);
    // Returns the first match in the database's order, which need not be the nearest. Hidden
    // reports are passed over, so a new submission beside one gets its own document instead of
    // confirming something riders cannot see.
    for (const DocumentSnapshot &report : snapshot.documents) {
        const std::optional<HazardPosition> at = storedPosition(report.data);
        if (at && !storedFlag(report.data, QStringLiteral("hidden")) && metresBetween(*at, position) <= mergeMeters)
            co_return report;
    }
    co_return std::nullopt;
}

// Adds `uid` to a report's confirmations and extends its life. The answer is the same whether or
// not anything was written.
QCoro::Task<QVariant> confirmHazard(HazardServerPtr server, DocumentSnapshot report, QString uid)
{
    QStringList confirmedBy;
    for (const QVariant &entry : report.data.value(QStringLiteral("confirmedBy")).toList())
        confirmedBy.append(entry.toString());
    // A rider counts once. Repeating a report, or submitting one's own again, writes nothing and
    // so cannot prolong its life.
    if (!confirmedBy.contains(uid)) {
        confirmedBy.append(uid);
        // A missing or zero count is read as 1 before adding, so the first confirmation by another
        // rider gives 2 and an end two hours from now, within the 12-hour cap.
        const qint64 confirmations = std::max<qint64>(1, int64(report.data, QStringLiteral("confirmations"))) + 1;
        const qint64 now = server->clock->nowMs();
        const qint64 expiresAt = lifeEnd(int64(report.data, QStringLiteral("createdAt")), now, confirmations);
        co_await server->database->update(DocumentPath(hazardCollection, report.id),
                                          confirmationFields(confirmations, confirmedBy, expiresAt));
    }
    co_return submitAnswer(true, report.id);
}

// The presence of "category" picks the branch, even when its value is bad: such a request is
// refused and not retried as text. A category report ignores any text or picture sent with it.
QCoro::Task<QVariant> submitHazardReport(HazardServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    requireStanding(request);
    const qint64 now = server->clock->nowMs();
    QVariantMap report = newReportFields(uid, now);
    std::optional<QByteArray> picture;
    std::optional<HazardPosition> position;
    if (request.contains(QStringLiteral("category"))) {
        const QString category = str(request, QStringLiteral("category")).value_or(QString());
        if (!hazardCategories().contains(category))
            throw refuse(BackendCode::InvalidArgument, QStringLiteral("Unknown category."));
        const HazardPosition measured = requirePosition(request);
        // Rounding comes before the twin search, so the distance is measured between values of the
        // same precision as those stored.
        position = HazardPosition{roundedCoordinate(measured.latitude), roundedCoordinate(measured.longitude)};
        // A twin ends the call here: the new position is dropped and the existing report keeps its
        // own.
        if (const std::optional<DocumentSnapshot> twin = co_await nearbyTwin(server, category, *position))
            co_return co_await confirmHazard(server, *twin, uid);
        report.insert(QStringLiteral("category"), category);
        report.insert(QStringLiteral("text"), QString());
        report.insert(QStringLiteral("expiresAt"), lifeEnd(now, now, 1));
    } else {
        // Trimmed before counting, so blanks at the ends do not help to reach three characters;
        // the trimmed form is also what gets stored.
        const QString text = str(request, QStringLiteral("text")).value_or(QString()).trimmed();
        const int length = Graphemes::count(text);
        if (length < shortestText || length > longestText)
            throw refuse(BackendCode::InvalidArgument, QStringLiteral("The text must have 3 to 500 characters."));
        if (request.contains(QStringLiteral("location"))) {
            const HazardPosition measured = requirePosition(request);
            position = HazardPosition{roundedCoordinate(measured.latitude), roundedCoordinate(measured.longitude)};
        }
        // Checked before the first write, so a bad picture refuses the whole report instead of
        // storing it without one.
        picture = optionalPicture(request);
        report.insert(QStringLiteral("category"), QString());
        report.insert(QStringLiteral("text"), text);
        report.insert(QStringLiteral("expiresAt"), now + longestLifeMs);
    }
    report.insert(QStringLiteral("hasLocation"), position.has_value());
    if (position) {
        report.insert(QStringLiteral("latitude"), position->latitude);
        report.insert(QStringLiteral("longitude"), position->longitude);
    }
    // The id is made before anything is stored because the picture's path is built from it.
    const DocumentPath path = CollectionPath(hazardCollection).newDocument();
    if (picture) {
        // The upload comes before the document. If it fails, the exception ends the call and no
        // report exists that claims a picture it lacks; hasImage turns true only after the upload.
        co_await server->storage->putData(picturePath(path.id()), *picture, QStringLiteral("image/jpeg"));
        report.insert(QStringLiteral("hasImage"), true);
    }
    co_await server->database->set(path, report);
    co_return submitAnswer(false, path.id());
}

// The query narrows by expiry alone; position, hidden flag and distance are checked here for each
// live report. Text reports sent without a position therefore do not appear.
QCoro::Task<QVariant> getHazardReports(HazardServerPtr server, QVariantMap request, CallContext context)
{
    requireCaller(context);
    requireStanding(request);
    const HazardPosition rider = requirePosition(request);
    const Query live = Query(CollectionPath(hazardCollection))
                           .where(QStringLiteral("expiresAt"), Query::Op::Greater, server->clock->nowMs());
    const QuerySnapshot snapshot = co_await server->database->getDocuments(live);
    QList<std::pair<double, QVariantMap>> nearby;
    for (const DocumentSnapshot &report : snapshot.documents) {
        const std::optional<HazardPosition> at = storedPosition(report.data);
        if (!at || storedFlag(report.data, QStringLiteral("hidden")))
            continue;
        const double distance = metresBetween(rider, *at);
        if (distance > nearbyMeters)
            continue;
        QVariantMap entry = publicEntry(report);
        entry.insert(QStringLiteral("distanceMeters"), distance);
        nearby.append({distance, entry});
    }
    // Sorting before the cut keeps the 200 nearest. Only the distance is compared, so equal
    // distances stay in the database's order.
    std::stable_sort(nearby.begin(), nearby.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QVariantList reports;
    for (qsizetype i = 0; i < nearby.size() && i < listLimit; ++i)
        reports.append(nearby.at(i).second);
    co_return hazardAnswer(QStringLiteral("reports"), reports);
}

// Includes hidden reports and those without a position. A report its author has withdrawn no
// longer matches, since withdrawal clears authorUid.
QCoro::Task<QVariant> getOwnHazardReports(HazardServerPtr server, QVariantMap, CallContext context)
{
    const QString uid = requireCaller(context);
    const Query own = Query(CollectionPath(hazardCollection)).where(QStringLiteral("authorUid"), Query::Op::Equal, uid);
    const QuerySnapshot snapshot = co_await server->database->getDocuments(own);
    const qint64 now = server->clock->nowMs();
    QList<DocumentSnapshot> live;
    for (const DocumentSnapshot &report : snapshot.documents) {
        // The query selects by author only, so expiry is checked here, with the same strict
        // comparison as in the other rider lists.
        if (int64(report.data, QStringLiteral("expiresAt")) > now)
            live.append(report);
    }
    std::stable_sort(live.begin(), live.end(), [](const DocumentSnapshot &a, const DocumentSnapshot &b) {
        return int64(a.data, QStringLiteral("createdAt")) > int64(b.data, QStringLiteral("createdAt"));
    });
    QVariantList reports;
    for (const DocumentSnapshot &report : live)
        reports.append(publicEntry(report));
    co_return hazardAnswer(QStringLiteral("reports"), reports);
}

QCoro::Task<QVariant> deleteHazardReport(HazardServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const DocumentPath path(hazardCollection, requireReportId(request));
    const DocumentSnapshot report = co_await server->database->getDocument(path);
    if (!report.exists)
        throw refuse(BackendCode::NotFound, QStringLiteral("Report not found."));
    // A report with no readable author yields an empty optional, which differs from any uid, so
    // the call is refused.
    if (str(report.data, QStringLiteral("authorUid")) != uid)
        throw refuse(BackendCode::PermissionDenied, QStringLiteral("Only the author may withdraw a report."));
    QVariantList others = report.data.value(QStringLiteral("confirmedBy")).toList();
    // The author is normally in this list from creation and must come out first, or an unconfirmed
    // report would look confirmed and never be deleted.
    others.removeAll(QVariant(uid));
    if (!others.isEmpty()) {
        // Other riders confirmed it: their confirmations stay, without the author.
        co_await server->database->update(path, withdrawnFields(others));
        co_return hazardAnswer(QStringLiteral("ok"), true);
    }
    // The document goes before its picture, so no list offers a picture already removed. The
    // hasImage flag comes from the snapshot read earlier, as the document is gone by then.
    co_await server->database->deleteDocument(path);
    if (storedFlag(report.data, QStringLiteral("hasImage")))
        co_await deleteHazardPicture(server, path.id());
    co_return hazardAnswer(QStringLiteral("ok"), true);
}

QCoro::Task<QVariant> getHazardReportsAdmin(HazardServerPtr server, QVariantMap, CallContext context)
{
    co_await requireModerator(server->database, context);
    // No filter on expiry or hiding: moderators get the 200 newest reports, expired and hidden
    // ones included, with the flags that tell them apart.
    const Query all = Query(CollectionPath(hazardCollection))
                          .orderBy(QStringLiteral("createdAt"), Query::Direction::Descending)
                          .limit(listLimit);
    const QuerySnapshot snapshot = co_await server->database->getDocuments(all);
    QVariantList reports;
    for (const DocumentSnapshot &report : snapshot.documents) {
        QVariantMap entry = publicEntry(report);
        entry.insert(QStringLiteral("hidden"), storedFlag(report.data, QStringLiteral("hidden")));
        entry.insert(QStringLiteral("hasImage"), storedFlag(report.data, QStringLiteral("hasImage")));
        entry.insert(QStringLiteral("expiresAt"), int64(report.data, QStringLiteral("expiresAt")));
        reports.append(entry);
    }
    co_return hazardAnswer(QStringLiteral("reports"), reports);
}

QCoro::Task<QVariant> moderateHazardReport(HazardServerPtr server, QVariantMap request, CallContext context)
{
    co_await requireModerator(server->database, context);
    const DocumentPath path(hazardCollection, requireReportId(request));
    const QString action = str(request, QStringLiteral("action")).value_or(QString());
    // An unknown action is refused before the report is read; the else branch below relies on
    // this, since it treats whatever is not "delete" as show or hide.
    if (action != QStringLiteral("show") && action != QStringLiteral("hide") && action != QStringLiteral("delete"))
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"action\" must be show, hide or delete."));
    const DocumentSnapshot report = co_await server->database->getDocument(path);
    if (!report.exists)
        throw refuse(BackendCode::NotFound, QStringLiteral("Report not found."));
    if (action == QStringLiteral("delete")) {
        co_await server->database->deleteDocument(path);
        if (storedFlag(report.data, QStringLiteral("hasImage")))
            co_await deleteHazardPicture(server, path.id());
    } else {
        // Writes the hidden flag alone, so showing a report again does not extend its life, and
        // repeating an action changes nothing.
        co_await server->database->update(path, hazardAnswer(QStringLiteral("hidden"), action == QStringLiteral("hide")));
    }
    co_return hazardAnswer(QStringLiteral("ok"), true);
}

QCoro::Task<QVariant> getHazardReportImage(HazardServerPtr server, QVariantMap request, CallContext context)
{
    co_await requireModerator(server->database, context);
    const DocumentPath path(hazardCollection, requireReportId(request));
    const DocumentSnapshot report = co_await server->database->getDocument(path);
    // Neither expiry nor the hidden flag is checked, so a moderator can judge the picture of a
    // report riders no longer see.
    if (!report.exists || !storedFlag(report.data, QStringLiteral("hasImage")))
        throw refuse(BackendCode::NotFound, QStringLiteral("The report has no picture."));
    const QUrl address = co_await server->storage->downloadUrl(picturePath(path.id()));
    // The store hands out bytes by address, hence the two steps; an empty result is answered as
    // NotFound instead of as an empty picture.
    const std::optional<QByteArray> bytes = co_await server->storage->localData(address);
    if (!bytes)
        throw refuse(BackendCode::NotFound, QStringLiteral("The picture is gone."));
    co_return hazardAnswer(QStringLiteral("base64"), QString::fromLatin1(bytes->toBase64()));
}

using HazardHandler = QCoro::Task<QVariant> (*)(HazardServerPtr, QVariantMap, CallContext);

} // namespace

void registerLocalHazardFunctions(LocalFunctions &functions, DocumentDatabase &database, FileStorage &storage,
                                  Clock &clock, int schemaVersion)
{
    const HazardServerPtr server = std::make_shared<const HazardServer>(HazardServer{&database, &storage, &clock, schemaVersion});
    // A new call needs an entry here and a coroutine with the HazardHandler signature; the name is
    // the one clients call.
    const std::pair<const char *, HazardHandler> handlers[] = {
        {"getHazardReportConfig", getHazardReportConfig},
        {"submitHazardReport", submitHazardReport},
        {"getHazardReports", getHazardReports},
        {"getOwnHazardReports", getOwnHazardReports},
        {"deleteHazardReport", deleteHazardReport},
        {"getHazardReportsAdmin", getHazardReportsAdmin},
        {"moderateHazardReport", moderateHazardReport},
        {"getHazardReportImage", getHazardReportImage},
    };
    for (const auto &[name, entryHandler] : handlers) {
        // clang 14 cannot capture a structured binding in a lambda: capture a copy.
        const HazardHandler handler = entryHandler;
        // The lambda is no coroutine itself: it only starts the handler and returns its task. The
        // handler takes its parameters by value, so its frame owns them and a suspended call does
        // not depend on the lambda's captures.
        functions.setHandler(QLatin1String(name), LocalFunctions::Handler([server, handler](QVariantMap request, CallContext context) {
                                 return handler(server, std::move(request), std::move(context));
                             }));
    }
}
