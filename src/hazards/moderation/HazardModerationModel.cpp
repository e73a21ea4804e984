/*
 * Keeps the hazard reports as raw maps from the backend and builds display rows from them whenever
 * they are read. Loading the list, acting on a report and fetching a picture are coroutines that
 * call backend functions, and the start methods launch them without waiting. Each coroutine
 * watches the model through a QPointer, because the model can be destroyed while a call is
 * pending. A successful action reloads the whole list rather than changing a row, and pictures are
 * held apart from the reports by id.
 */
#include "HazardModerationModel.h"

#include "HazardCalls.h"
#include "HazardPin.h"
#include "HazardsModel.h"

#include "Platform.h"
#include "backend/Backend.h"
#include "backend/BackendError.h"
#include "backend/Functions.h"
#include "text/DictionaryReaders.h"
#include "text/FeatureText.h"

#include <QImage>
#include <QPointer>

#include <cmath>

namespace {

QVariantMap imageRequest(const QString &reportId)
{
    return {{QStringLiteral("reportId"), reportId}};
}

QVariantMap moderationRequest(const QString &reportId, const QString &action)
{
    return {{QStringLiteral("reportId"), reportId}, {QStringLiteral("action"), action}};
}

// Only a real boolean counts: a missing key, the number 1 or the text "true" all give false.
bool moderationFlag(const QVariantMap &report, const QString &key)
{
    const QVariant value = report.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// A report without a usable creation time counts as 0, which detailLine still passes on to
// createdText.
double createdAtOf(const QVariantMap &report)
{
    return hazardNumber(report, QStringLiteral("createdAt")).value_or(0);
}

} // namespace

HazardModerationModel::HazardModerationModel(QObject *parent) : QObject(parent) {}

QVariantList HazardModerationModel::reports() const
{
    // Built anew on each read, so a change to m_reports or m_images reaches the view only once
    // reportsChanged is emitted.
    QVariantList rows;
    for (const QVariantMap &report : m_reports) {
        const QString id = featureIdentity(report);
        const QString text = str(report, QStringLiteral("text")).value_or(QString());
        const bool hidden = moderationFlag(report, QStringLiteral("hidden"));
        // The title falls back to the category's label when the rider wrote no text. An id with no
        // loaded picture yields an empty QUrl.
        rows.append(QVariantMap{
            {QStringLiteral("id"), id},
            {QStringLiteral("title"), text.isEmpty() ? hazardLabel(str(report, QStringLiteral("category")).value_or(QString())) : text},
            {QStringLiteral("detail"), detailLine(report)},
            {QStringLiteral("hidden"), hidden},
            {QStringLiteral("hasImage"), moderationFlag(report, QStringLiteral("hasImage"))},
            {QStringLiteral("image"), m_images.value(id)}});
    }
    return rows;
}

QString HazardModerationModel::detailLine(const QVariantMap &report)
{
    QStringList parts{HazardsModel::createdText(createdAtOf(report))};
    const std::optional<double> latitude = hazardNumber(report, QStringLiteral("latitude"));
    const std::optional<double> longitude = hazardNumber(report, QStringLiteral("longitude"));
    // One coordinate alone counts as no location. Latitude 52.52 with longitude 13.405 is shown as
    // "52.5200, 13.4050".
    if (latitude && longitude)
        parts.append(QString::asprintf("%.4f, %.4f", *latitude, *longitude));
    else
        parts.append(featureText(QStringLiteral("ohne Standort"), QStringLiteral("no location")));
    if (moderationFlag(report, QStringLiteral("hidden")))
        parts.append(featureText(QStringLiteral("ausgeblendet"), QStringLiteral("hidden")));
    return parts.join(QStringLiteral(" · "));
}

// On a failed call the previous list stays and only the message changes.
QCoro::Task<> HazardModerationModel::load()
{
    // Taken before the first suspension. After a co_await, `this` may be gone, so self is tested
    // before any member is touched.
    QPointer<HazardModerationModel> self(this);
    setBusy(true);
    QVariant answer;
    try {
        answer = co_await hazardFunctions().call(QStringLiteral("getHazardReportsAdmin"), {});
    } catch (...) {
        if (self) {
            self->setMessage(featureText(QStringLiteral("Meldungen konnten nicht geladen werden. Ist die neue Serverversion aktiv?"),
                                         QStringLiteral("Reports could not be loaded. Is the new server version active?")));
            self->setBusy(false);
        }
        co_return;
    }
    if (!self)
        co_return;
    // Stays empty when the answer has another shape, so such an answer empties the list shown.
    QList<QVariantMap> reports;
    const QVariant rows = answer.toMap().value(QStringLiteral("reports"));
    if (rows.typeId() == QMetaType::QVariantList) {
        const QVariantList list = rows.toList();
        // A list with anything but dictionaries is no list of reports.
        const bool allDictionaries = std::all_of(list.cbegin(), list.cend(), [](const QVariant &row) {
            return row.typeId() == QMetaType::QVariantMap;
        });
        if (allDictionaries) {
            for (const QVariant &row : list)
                reports.append(row.toMap());
        }
    }
    // m_images is left alone, so pictures fetched earlier reappear in the rows with the same ids.
    m_reports = std::move(reports);
    Q_EMIT reportsChanged();
    // Removes the text of an earlier failure, including one from act or loadImage.
    setMessage(QString());
    setBusy(false);
}

// The strings are taken by value because the coroutine outlives the caller's arguments. When the
// call fails, the list is not reloaded and the failure is put into words by describeHazardFailure.
QCoro::Task<> HazardModerationModel::act(QString reportId, QString action)
{
    QPointer<HazardModerationModel> self(this);
    setBusy(true);
    try {
        co_await hazardFunctions().call(QStringLiteral("moderateHazardReport"), moderationRequest(reportId, action));
    } catch (...) {
        if (self) {
            self->setBusy(false);
            self->setMessage(describeHazardFailure(std::current_exception()));
        }
        co_return;
    }
    if (!self)
        co_return;
    // load raises busy again itself, so busy drops briefly between the action and the reload.
    setBusy(false);
    co_await load();
}

// Leaves busy untouched, so a picture can load without the list appearing occupied. Data that
// cannot be decoded ends the coroutine without a message, and the row keeps the image it had.
QCoro::Task<> HazardModerationModel::loadImage(QString reportId)
{
    QPointer<HazardModerationModel> self(this);
    QVariant answer;
    try {
        answer = co_await hazardFunctions().call(QStringLiteral("getHazardReportImage"), imageRequest(reportId));
    } catch (...) {
        if (self)
            self->setMessage(describeHazardFailure(std::current_exception()));
        co_return;
    }
    if (!self)
        co_return;
    const QString encoded = str(answer.toMap(), QStringLiteral("base64")).value_or(QString());
    // With the abort option a stray character fails the whole decoding instead of being skipped.
    const QByteArray::FromBase64Result bytes =
        QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes || bytes.decoded.isEmpty())
        co_return;
    // Decoded merely as a test that the bytes are a picture; the address below is built from the
    // bytes, not from this image.
    const QImage picture = QImage::fromData(bytes.decoded);
    if (picture.isNull())
        co_return;
    // Shown through a data address of the checked bytes, so the picture needs no provider of its own.
    m_images.insert(reportId, QUrl(QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.decoded.toBase64())));
    // The picture is part of a row, so the rows have to be read again.
    Q_EMIT reportsChanged();
}

// The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
// handle.
void HazardModerationModel::startLoad()
{
    load();
}

// The references need to live no longer than this call, since act copies both strings into its own
// frame.
void HazardModerationModel::startAct(const QString &reportId, const QString &action)
{
    act(reportId, action);
}

void HazardModerationModel::startLoadImage(const QString &reportId)
{
    loadImage(reportId);
}

// Emits only on a real change, so repeated calls with the same value cause no updates in the view.
void HazardModerationModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void HazardModerationModel::setMessage(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    Q_EMIT messageChanged();
}

#include "moc_HazardModerationModel.cpp"
