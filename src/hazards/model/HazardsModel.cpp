/*
 * Drives the hazards screen: it obtains a position, asks the gate whether the rider stands still,
 * calls the backend and publishes the results through change signals. Gated work is handed as a
 * coroutine body to withPosition(), which looks after the busy flag, the refusal texts and the
 * failures; the configuration, the own reports and deletions go around it. The invokable starters
 * launch coroutines without waiting for them. Since the model can be destroyed during a wait, the
 * coroutines hold a QPointer to it and check that before they touch members again.
 */
#include "HazardsModel.h"
#include "HazardCalls.h"

#include "Platform.h"
#include "backend/Backend.h"
#include "backend/BackendError.h"
#include "backend/Functions.h"
#include "core/Clock.h"
#include "device/DeviceLocale.h"
#include "images/JpegDownscale.h"
#include "sensors/LocationRecord.h"
#include "sensors/LocationService.h"
#include "text/DictionaryReaders.h"
#include "text/FeatureText.h"
#include "text/LocationTexts.h"
#include "text/Numbers.h"
#include "text/Graphemes.h"

#include <QDateTime>
#include <QFile>
#include <QImageReader>
#include <QLocale>
#include <QPointer>

#include <cmath>

namespace {

QVariantList pinRows(const QList<HazardPin> &pins)
{
    QVariantList rows;
    rows.reserve(pins.size());
    for (const HazardPin &pin : pins)
        rows.append(pin.toVariantMap());
    return rows;
}

QVariantMap reportIdRequest(const QString &id)
{
    return {{QStringLiteral("reportId"), id}};
}

QVariantMap hazardReportsRequest(const HazardGate::Measurement &measurement)
{
    return {{QStringLiteral("location"), locationRecord(measurement.fix)},
            {QStringLiteral("speedMps"), measurement.speedMps}};
}

QVariantMap categoryReportRequest(const QString &category, const HazardGate::Measurement &measurement)
{
    QVariantMap request = hazardReportsRequest(measurement);
    request.insert(QStringLiteral("category"), category);
    return request;
}

// The speed is sent even when the rider leaves the location out. The keys "location" and
// "imageBase64" are absent, not empty, when there is nothing to send.
QVariantMap textReportRequest(const QString &text, const QByteArray &image, bool includeLocation,
                              const HazardGate::Measurement &measurement)
{
    QVariantMap request{{QStringLiteral("text"), text}, {QStringLiteral("speedMps"), measurement.speedMps}};
    if (includeLocation)
        request.insert(QStringLiteral("location"), locationRecord(measurement.fix));
    if (!image.isEmpty())
        request.insert(QStringLiteral("imageBase64"), QString::fromLatin1(image.toBase64()));
    return request;
}

// "vor 5 Minuten" / "5 minutes ago", in the largest whole unit.
QString hazardAgeText(qint64 ageMs, bool german)
{
    // An age below zero, as when the server's clock runs ahead of the device's, counts as zero.
    const qint64 seconds = std::max<qint64>(0, ageMs / 1000);
    struct Unit { qint64 seconds; const char *de1; const char *deN; const char *en1; const char *enN; };
    static const Unit units[] = {
        {86400, "Tag", "Tagen", "day", "days"},
        {3600, "Stunde", "Stunden", "hour", "hours"},
        {60, "Minute", "Minuten", "minute", "minutes"},
        {1, "Sekunde", "Sekunden", "second", "seconds"},
    };
    // Runs from the largest unit down and takes the first that fits at least once. 5400 seconds
    // give 0 days, then 5400 / 3600 = 1, so "1 hour ago"; the rest is cut off, not rounded. The
    // second is accepted even with a count of 0, which gives "0 seconds ago".
    for (const Unit &unit : units) {
        const qint64 count = seconds / unit.seconds;
        if (count >= 1 || unit.seconds == 1) {
            const bool one = count == 1;
            if (german)
                return QStringLiteral("vor %1 %2").arg(count).arg(QLatin1String(one ? unit.de1 : unit.deN));
            return QStringLiteral("%1 %2 ago").arg(count).arg(QLatin1String(one ? unit.en1 : unit.enN));
        }
    }
    // Not reached, since the last unit returns for every count; it only gives the function an end.
    return {};
}

} // namespace

HazardsModel::HazardsModel(QObject *parent) : QObject(parent), m_now(Platform::current().clock().nowMs()) {}

void HazardsModel::setShowing(bool showing)
{
    if (showing == m_showing)
        return;
    m_showing = showing;
    if (showing) {
        // The held time may date from before the screen was hidden, so the ages are brought up to
        // date at once and not only with a tick.
        renewNow();
        m_ageTicks = Platform::current().clock().repeat(ageTickMs, [this] { renewNow(); });
    } else {
        m_ageTicks.stop();
    }
    Q_EMIT showingChanged();
}

void HazardsModel::renewNow()
{
    const qint64 now = Platform::current().clock().nowMs();
    if (now == m_now)
        return;
    m_now = now;
    Q_EMIT nowChanged();
}

QVariantList HazardsModel::reportsData() const
{
    return pinRows(m_reports);
}

QVariantList HazardsModel::ownReportsData() const
{
    return pinRows(m_ownReports);
}

// The picture travels inside the address itself, so no file is needed; it is encoded anew on every
// read.
QUrl HazardsModel::reportImagePreview() const
{
    if (m_reportImage.isEmpty())
        return {};
    return QUrl(QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(m_reportImage.toBase64()));
}

// Gets one fix, asking for permission first if that was never decided. Missing permission, a
// failed request, an unusable fix and a destroyed model all give the same empty result, so the
// caller cannot tell them apart.
QCoro::Task<std::optional<LocationFix>> HazardsModel::fix()
{
    QPointer<HazardsModel> self(this);
    LocationService &location = Platform::current().location();
    if (location.authorization() == LocationService::Authorization::NotDetermined) {
        location.requestWhenInUseAuthorization();
        // The rider's answer is not signalled here: the code waits a fixed time and then reads the
        // authorization afresh, and whatever it is by then decides.
        co_await Platform::current().clock().sleep(HazardGate::authorizationWaitMs);
        if (!self)
            co_return std::nullopt;
    }
    if (!LocationService::allowsUse(Platform::current().location().authorization()))
        co_return std::nullopt;
    const LocationOutcome outcome = co_await Platform::current().location().requestLocation(LocationAccuracy::Best);
    if (!self)
        co_return std::nullopt;
    const LocationFix *got = std::get_if<LocationFix>(&outcome);
    // A fix the device marks invalid (negative accuracy) is no position to report at.
    if (!got || !HazardGate::isUsable(*got))
        co_return std::nullopt;
    co_return *got;
}

// Prefers the speed that comes with the first fix. Without one it waits, takes a second fix and
// lets HazardGate work from the pair, so this path takes at least secondFixDelayMs longer.
QCoro::Task<std::optional<HazardGate::Measurement>> HazardsModel::positionWithSpeed()
{
    QPointer<HazardsModel> self(this);
    const std::optional<LocationFix> first = co_await fix();
    if (!self || !first)
        co_return std::nullopt;
    if (const std::optional<double> speed = HazardGate::reportedSpeed(*first))
        co_return HazardGate::Measurement{*first, *speed};
    co_await Platform::current().clock().sleep(HazardGate::secondFixDelayMs);
    if (!self)
        co_return std::nullopt;
    const std::optional<LocationFix> second = co_await fix();
    if (!self)
        co_return std::nullopt;
    // A missing second fix is passed on as empty instead of ending here, which leaves the gate to
    // judge what the first one alone is worth.
    co_return HazardGate::fromTwoFixes(*first, second);
}

// Frames every gated call: refuses while another runs, measures, asks the gate, runs the body and
// reports failures as a message. Each way out after setBusy(true) must reset the flag while the
// model exists, or all later gated calls and deletions would be refused.
QCoro::Task<bool> HazardsModel::withPosition(Body body)
{
    QPointer<HazardsModel> self(this);
    if (m_busy)
        co_return false;
    setBusy(true);
    // Emptying the old text also makes a repeated refusal visible: setMessage() stays silent for
    // an unchanged text, so the same words would otherwise emit no signal the second time.
    setMessage(QString());
    const std::optional<HazardGate::Measurement> measurement = co_await positionWithSpeed();
    if (!self)
        co_return false;
    // Without a measurement the flag keeps the result of the last gate that had one.
    if (measurement)
        setMoving(measurement->speedMps > HazardGate::standingSpeedMps);
    switch (HazardGate::verdict(measurement)) {
    case HazardGate::Verdict::NoPosition:
        setMessage(Platform::current().location().hasSource()
                       ? featureText(QStringLiteral("Für Meldungen wird dein Standort benötigt."),
                                     QStringLiteral("Your location is required for reports."))
                       : noLocationSourceText());
        setBusy(false);
        co_return false;
    case HazardGate::Verdict::UnknownSpeed:
        setMessage(featureText(QStringLiteral("Die aktuelle Geschwindigkeit ist unbekannt. Bitte kurz warten, bis GPS verfügbar ist."),
                               QStringLiteral("Current speed is unknown. Please wait for GPS.")));
        setBusy(false);
        co_return false;
    case HazardGate::Verdict::Moving:
        setMessage(featureText(QStringLiteral("Während der Fahrt gesperrt. Bitte zuerst sicher anhalten."),
                               QStringLiteral("Locked while riding. Please stop safely first.")));
        setBusy(false);
        co_return false;
    case HazardGate::Verdict::Standing:
        break;
    }
    bool succeeded = true;
    try {
        // A lambda coroutine reads its captures from the closure object, not from its own frame,
        // so the closure must outlive the run. It does, because body is held by value in this
        // coroutine's frame. The dereference relies on Standing being given only when there is a
        // measurement.
        co_await body(*measurement);
    } catch (...) {
        succeeded = false;
        if (self)
            self->setMessage(describeHazardFailure(std::current_exception()));
    }
    if (!self)
        co_return false;
    setBusy(false);
    co_return succeeded;
}

// Catches nothing: a failure goes to the caller. For load() that means a message through
// withPosition(), while the submissions swallow it. The earlier reports stay in place when the
// call throws.
QCoro::Task<> HazardsModel::fetch(HazardGate::Measurement measurement)
{
    QPointer<HazardsModel> self(this);
    const QVariant answer = co_await hazardFunctions().call(QStringLiteral("getHazardReports"), hazardReportsRequest(measurement));
    if (self)
        self->setReports(HazardPin::listFromAnswer(answer, false));
}

QCoro::Task<> HazardsModel::load()
{
    QPointer<HazardsModel> self(this);
    Body body = [self](HazardGate::Measurement measurement) -> QCoro::Task<> {
        if (self)
            co_await self->fetch(measurement);
    };
    co_await withPosition(std::move(body));
}

// Neither checks nor sets the busy flag, so that deleteOwn() and the submission bodies can call it
// while they hold it. A failure becomes a message and leaves the earlier list, and nothing is
// thrown to the caller.
QCoro::Task<> HazardsModel::loadOwn()
{
    QPointer<HazardsModel> self(this);
    try {
        const QVariant answer = co_await hazardFunctions().call(QStringLiteral("getOwnHazardReports"), {});
        if (self)
            self->setOwnReports(HazardPin::listFromAnswer(answer, true));
    } catch (...) {
        if (self)
            self->setMessage(describeHazardFailure(std::current_exception()));
    }
}

// Needs no position, so it does without the gate, but it shares the busy flag with the gated calls
// and therefore excludes them while it runs.
QCoro::Task<> HazardsModel::deleteOwn(QString id)
{
    QPointer<HazardsModel> self(this);
    if (m_busy)
        co_return;
    setBusy(true);
    try {
        co_await hazardFunctions().call(QStringLiteral("deleteHazardReport"), reportIdRequest(id));
    } catch (...) {
        if (self) {
            self->setMessage(describeHazardFailure(std::current_exception()));
            self->setBusy(false);
        }
        co_return;
    }
    if (!self)
        co_return;
    co_await loadOwn();
    if (!self)
        co_return;
    // The deleted report is taken out of the local list instead of loading the map anew, which
    // would need a fix and a standing rider. Going through setReports() also renews the time the
    // ages are counted to.
    QList<HazardPin> remaining = m_reports;
    remaining.removeIf([&id](const HazardPin &pin) { return pin.id == id; });
    setReports(std::move(remaining));
    // Set after loadOwn(), so this text is the one that remains.
    setMessage(featureText(QStringLiteral("Deine Meldung wurde gelöscht."), QStringLiteral("Your report was deleted.")));
    setBusy(false);
}

// Sets no message on failure; the schema then falls back to 1, even if an earlier call had
// announced a higher one.
QCoro::Task<> HazardsModel::loadConfig()
{
    QPointer<HazardsModel> self(this);
    int schema = 1;
    try {
        const QVariant answer = co_await hazardFunctions().call(QStringLiteral("getHazardReportConfig"), {});
        const QVariantMap config = answer.toMap();
        const QVariant value = config.value(QStringLiteral("schemaVersion"));
        // A boolean is no version, and a value beyond the range of int is limited before it is
        // narrowed.
        if (value.typeId() != QMetaType::Bool) {
            if (const std::optional<qint64> version = optInt64(config, QStringLiteral("schemaVersion")))
                schema = int(std::clamp<qint64>(*version, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        }
    } catch (...) {
        // The grid of categories serves when the server says nothing.
        schema = 1;
    }
    if (self)
        self->setSchema(schema);
}

// The body runs three steps in order: send, reload the own reports, refresh the map. Only a
// failure of the sending itself reaches withPosition() as an exception, since loadOwn() handles
// its own and the refresh is wrapped.
QCoro::Task<> HazardsModel::submit(QString category)
{
    QPointer<HazardsModel> self(this);
    Body body = [self, category](HazardGate::Measurement measurement) -> QCoro::Task<> {
        const QVariant answer =
            co_await hazardFunctions().call(QStringLiteral("submitHazardReport"), categoryReportRequest(category, measurement));
        if (!self)
            co_return;
        const QVariant merged = answer.toMap().value(QStringLiteral("merged"));
        // Only a real boolean true counts as a merge; a missing value, a number or a text leads to
        // the thanks for a new report.
        if (merged.typeId() == QMetaType::Bool && merged.toBool())
            self->setMessage(featureText(QStringLiteral("Danke! Die bestehende Meldung wurde bestätigt."),
                                         QStringLiteral("Thanks! The existing report was confirmed.")));
        else
            self->setMessage(featureText(QStringLiteral("Danke! Deine Meldung ist für 1–12 Stunden sichtbar."),
                                         QStringLiteral("Thanks! Your report is visible for 1–12 hours.")));
        co_await self->loadOwn();
        if (!self)
            co_return;
        try {
            // Uses fetch() with the measurement already taken. Calling load() here would do
            // nothing, because the busy flag is still set and withPosition() would turn it away.
            co_await self->fetch(measurement);
        } catch (...) {
            // The report went through; an old map is no reason to say otherwise.
        }
    };
    co_await withPosition(std::move(body));
}

// Follows the same course as submit(). The result is false if the gate refused, another call was
// running, the sending failed or the model was destroyed meanwhile.
QCoro::Task<bool> HazardsModel::submitText(QString text, QByteArray image, bool includeLocation)
{
    QPointer<HazardsModel> self(this);
    Body body = [self, text, image, includeLocation](HazardGate::Measurement measurement) -> QCoro::Task<> {
        co_await hazardFunctions().call(QStringLiteral("submitHazardReport"),
                                        textReportRequest(text, image, includeLocation, measurement));
        if (!self)
            co_return;
        self->setMessage(featureText(QStringLiteral("Danke! Deine Meldung wurde übermittelt."),
                                     QStringLiteral("Thanks! Your report was submitted.")));
        co_await self->loadOwn();
        // Without the location the map is not refreshed, so the rider's position is not sent by
        // that route either.
        if (!self || !includeLocation)
            co_return;
        try {
            co_await self->fetch(measurement);
        } catch (...) {
            // As after a category report.
        }
    };
    const bool accepted = co_await withPosition(std::move(body));
    co_return accepted;
}

// Like the other starters, it drops the returned task. A QCoro task starts at once and runs on
// without its handle, so the work continues after this returns.
void HazardsModel::appear()
{
    runAppear();
}

// The steps run one after another, not side by side. The first two catch their own failures, so
// neither keeps the map from loading.
QCoro::Task<> HazardsModel::runAppear()
{
    QPointer<HazardsModel> self(this);
    co_await loadConfig();
    if (!self)
        co_return;
    co_await loadOwn();
    if (!self)
        co_return;
    co_await load();
    if (self)
        Q_EMIT self->fitRequested();
}

void HazardsModel::startLoadOwn()
{
    loadOwn();
}

void HazardsModel::startRefreshMap()
{
    runRefreshMap();
}

// The signal also follows a refused or failed load; it tells the map to fit whatever reports are
// there.
QCoro::Task<> HazardsModel::runRefreshMap()
{
    QPointer<HazardsModel> self(this);
    co_await load();
    if (self)
        Q_EMIT self->fitRequested();
}

void HazardsModel::startSubmit(const QString &category)
{
    runSubmit(category);
}

// The category is taken by value because the coroutine outlives startSubmit() and the caller's
// string; a reference could dangle after the first wait. The id and the text below are passed on
// by value for the same reason.
QCoro::Task<> HazardsModel::runSubmit(QString category)
{
    QPointer<HazardsModel> self(this);
    co_await submit(category);
    if (self)
        Q_EMIT self->fitRequested();
}

void HazardsModel::startDeleteOwn(const QString &id)
{
    runDeleteOwn(id);
}

QCoro::Task<> HazardsModel::runDeleteOwn(QString id)
{
    QPointer<HazardsModel> self(this);
    co_await deleteOwn(id);
    if (self)
        Q_EMIT self->fitRequested();
}

// Hands over a copy of the picture as it is now, so choosing or removing one during the sending
// does not alter the report under way.
void HazardsModel::startSubmitText(const QString &text, bool includeLocation)
{
    runSubmitText(trimmedText(text), m_reportImage, includeLocation);
}

QCoro::Task<> HazardsModel::runSubmitText(QString text, QByteArray image, bool includeLocation)
{
    QPointer<HazardsModel> self(this);
    // Too short a text ends here without a message; the screen can ask sendable() beforehand.
    if (!sendable(text))
        co_return;
    const bool accepted = co_await submitText(text, image, includeLocation);
    // A report that was not accepted keeps its picture and emits no textReportSent(), so the rider
    // can try again without picking it anew.
    if (!self || !accepted)
        co_return;
    self->removeImage();
    Q_EMIT self->textReportSent();
    Q_EMIT self->fitRequested();
}

void HazardsModel::pickImage(const QUrl &file)
{
    QFile picked(file.toLocalFile());
    if (!file.isLocalFile() || !picked.open(QIODevice::ReadOnly))
        return;
    QImageReader reader(&picked);
    // Applies the rotation noted in the photo's metadata to the pixels, so that the picture stands
    // upright without it.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return;
    // If encoding fails, the held picture becomes empty and the signal still goes out, since an
    // earlier picture may have vanished with it.
    m_reportImage = downscaledJPEG(image, JpegDownscale{maxImageSide, 85}).value_or(QByteArray());
    Q_EMIT reportImageChanged();
}

void HazardsModel::removeImage()
{
    if (m_reportImage.isEmpty())
        return;
    m_reportImage.clear();
    Q_EMIT reportImageChanged();
}

QString HazardsModel::title(const QVariantMap &pin)
{
    const QString text = pin.value(QStringLiteral("text")).toString();
    return text.isEmpty() ? hazardLabel(pin.value(QStringLiteral("category")).toString()) : text;
}

// The date follows a fixed pattern for each language and the time the locale's short format.
// Languages other than German get the English form.
QString HazardsModel::createdText(double createdAtMs)
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(qint64(createdAtMs)).toLocalTime();
    const bool german = Platform::current().locale().isGerman();
    const QLocale locale(german ? QLocale::German : QLocale::English);
    const QString date = locale.toString(time.date(), german ? QStringLiteral("d. MMM yyyy") : QStringLiteral("MMM d, yyyy"));
    return date + QStringLiteral(", ") + locale.toString(time.time(), QLocale::ShortFormat);
}

// For 1240 metres the number is 1.24, shown with one decimal. The age is the difference between
// two times in milliseconds, so nowMs must be counted from 1970 like createdAt.
QString HazardsModel::mapDetail(const QVariantMap &pin, double nowMs)
{
    const double kilometres = pin.value(QStringLiteral("distanceMeters")).toDouble() / 1000.0;
    const qint64 age = qint64(nowMs) - qint64(pin.value(QStringLiteral("createdAt")).toDouble());
    QString detail = Numbers::decimal(kilometres, 1) + QStringLiteral(" km · ") + hazardAgeText(age, Platform::current().locale().isGerman());
    const int confirmations = pin.value(QStringLiteral("confirmations")).toInt();
    // A single confirmation, the default for a report without a count, is not worth showing.
    if (confirmations >= 2)
        detail += QStringLiteral(" · %1×").arg(confirmations);
    return detail;
}

int HazardsModel::textLength(const QString &text)
{
    return Graphemes::count(text);
}

// Spaces at the ends do not count: "  ab " is trimmed to two characters, which is below the
// minimum of 3. startSubmitText() trims the same way before sending.
bool HazardsModel::sendable(const QString &text)
{
    return Graphemes::count(trimmedText(text)) >= minTextLength;
}

QString HazardsModel::trimmedText(const QString &text)
{
    return text.trimmed();
}

void HazardsModel::setReports(QList<HazardPin> reports)
{
    // Ages are counted to the moment the reports arrived, also while nothing renews them.
    renewNow();
    // By now the time has been renewed, so whoever handles reportsChanged() already reads the
    // matching `now`.
    m_reports = std::move(reports);
    Q_EMIT reportsChanged();
}

void HazardsModel::setOwnReports(QList<HazardPin> reports)
{
    m_ownReports = std::move(reports);
    Q_EMIT ownReportsChanged();
}

// Here, as in the setters below, the member changes before the signal goes out, so handlers read
// the new value, and an unchanged value emits nothing.
void HazardsModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void HazardsModel::setMessage(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    Q_EMIT messageChanged();
}

void HazardsModel::setMoving(bool moving)
{
    if (m_moving == moving)
        return;
    m_moving = moving;
    Q_EMIT movingChanged();
}

void HazardsModel::setSchema(int schema)
{
    if (m_schema == schema)
        return;
    m_schema = schema;
    Q_EMIT schemaChanged();
}

#include "moc_HazardsModel.cpp"
