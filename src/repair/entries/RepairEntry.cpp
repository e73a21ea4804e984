/*
 * Turns a stored repair record into a RepairEntry and that into the map a screen shows. Reading is
 * lenient: a missing or wrongly typed field gets a neutral value, so one bad field does not lose
 * the entry. Web addresses stay as stored text in the entry and are checked when asked for, while
 * labels and dates are worded as the map is built.
 */
#include "RepairEntry.h"

#include "Platform.h"
#include "device/DeviceLocale.h"
#include "text/DictionaryReaders.h"
#include "text/FeatureText.h"
#include "text/WebAddress.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace {

QString textOf(const QVariantMap &data, const QString &key)
{
    // A missing text and an empty one look the same afterwards; fields where the difference counts
    // use `str` directly.
    return str(data, key).value_or(QString());
}

// The steps only when every element is text: a list with anything else is no list of steps.
QStringList stepsOf(const QVariantMap &data)
{
    const QVariant value = data.value(QStringLiteral("solutionSteps"));
    // Compares the exact type, so a variant that holds a QStringList gives no steps either.
    if (value.typeId() != QMetaType::QVariantList)
        return {};
    QStringList steps;
    for (const QVariant &step : value.toList()) {
        if (step.typeId() != QMetaType::QString)
            return {};
        steps.append(step.toString());
    }
    return steps;
}

qint64 timestampMillis(const QVariantMap &data, const QString &key)
{
    const QVariant value = data.value(key);
    // Zero stands for "no date", which lets the caller take the maximum without a special case.
    if (value.typeId() != QMetaType::QDateTime)
        return 0;
    const QDateTime at = value.toDateTime();
    return at.isValid() ? at.toMSecsSinceEpoch() : 0;
}

bool flagOf(const QVariantMap &data, const QString &key)
{
    const QVariant value = data.value(key);
    // The type is checked first because QVariant::toBool also converts: the number 1 or the text
    // "yes" would otherwise count as true.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

QString difficultyLabel(RepairDifficulty difficulty)
{
    switch (difficulty) {
    case RepairDifficulty::medium:
        return localizedString(QStringLiteral("Mittel"));
    case RepairDifficulty::hard:
        return localizedString(QStringLiteral("Schwer"));
    // Leaves the switch for the shared return below, which also covers a value outside the enum.
    // Without a default, compilers can warn when a new difficulty is not handled.
    case RepairDifficulty::easy:
        break;
    }
    return localizedString(QStringLiteral("Einfach"));
}

QString checkedText(qint64 checkedAtEpochMillis)
{
    // Zero is what an entry without any date carries, and negative times are treated alike.
    if (checkedAtEpochMillis < 1)
        return featureText(QStringLiteral("Kein Prüfdatum hinterlegt."), QStringLiteral("No review date recorded."));
    // The abbreviated date of the device language, on the device's calendar day.
    const QDate day = QDateTime::fromMSecsSinceEpoch(checkedAtEpochMillis).date();
    // Any language other than German gets the English form: the fifth of May 2024 reads "5. Mai
    // 2024" or "May 5, 2024".
    const bool german = Platform::current().locale().isGerman();
    const QLocale locale(german ? QLocale::German : QLocale::English);
    const QString date = locale.toString(day, german ? QStringLiteral("d. MMM yyyy") : QStringLiteral("MMM d, yyyy"));
    return featureText(QStringLiteral("Stand: "), QStringLiteral("As of: ")) + date;
}

} // namespace

std::optional<RepairDifficulty> repairDifficultyFromRawValue(const QString &rawValue)
{
    // The match is exact, so "easy" in small letters gives no value and the caller picks the
    // fallback.
    if (rawValue == QLatin1String("EASY"))
        return RepairDifficulty::easy;
    if (rawValue == QLatin1String("MEDIUM"))
        return RepairDifficulty::medium;
    if (rawValue == QLatin1String("HARD"))
        return RepairDifficulty::hard;
    return std::nullopt;
}

// The way back from `repairDifficultyFromRawValue`: each text given here reads back as the same
// difficulty.
QString rawValue(RepairDifficulty difficulty)
{
    switch (difficulty) {
    case RepairDifficulty::medium:
        return QStringLiteral("MEDIUM");
    case RepairDifficulty::hard:
        return QStringLiteral("HARD");
    case RepairDifficulty::easy:
        break;
    }
    return QStringLiteral("EASY");
}

RepairEntry RepairEntry::read(const QString &id, const QVariantMap &data)
{
    RepairEntry entry;
    entry.id = id;
    entry.vehicleCategory = VehicleCategory::read(data, QStringLiteral("vehicleCategory"));
    entry.brand = textOf(data, QStringLiteral("brand"));
    entry.model = textOf(data, QStringLiteral("model"));
    entry.errorCode = textOf(data, QStringLiteral("errorCode"));
    entry.title = textOf(data, QStringLiteral("title"));
    entry.description = textOf(data, QStringLiteral("description"));
    entry.solutionSteps = stepsOf(data);
    // An absent or unknown difficulty becomes easy, so the stored text cannot be told from a real
    // "EASY" later on.
    entry.difficulty = repairDifficultyFromRawValue(textOf(data, QStringLiteral("difficulty"))).value_or(RepairDifficulty::easy);
    entry.communityVerified = flagOf(data, QStringLiteral("communityVerified"));
    // Kept optional, unlike the texts above, so that an absent address stays absent.
    entry.imageUrl = str(data, QStringLiteral("imageUrl"));
    entry.sourceUrl = str(data, QStringLiteral("sourceUrl"));
    // The latest of the three dates wins, whichever field holds it. With 1000, 3000 and no
    // "researchedAt" (0) the result is 3000.
    entry.checkedAtEpochMillis = std::max({int64(data, QStringLiteral("lastVerifiedAtEpochMillis")),
                                           int64(data, QStringLiteral("researchedAtEpochMillis")),
                                           timestampMillis(data, QStringLiteral("researchedAt"))});
    entry.lookupPending = flagOf(data, QStringLiteral("lookupPending"));
    // The id of a pending entry doubles as the id of its lookup request; other entries keep the
    // field's initial value.
    if (entry.lookupPending)
        entry.lookupRequestId = id;
    return entry;
}

std::optional<QUrl> repairWebAddress(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const std::optional<QUrl> address = webAddress(*text);
    // Plain "http" addresses are turned down here as well, even when `webAddress` accepts them.
    if (!address || address->scheme() != QLatin1String("https"))
        return std::nullopt;
    return address;
}

std::optional<QUrl> RepairEntry::imageAddress() const
{
    return repairWebAddress(imageUrl);
}

std::optional<QUrl> RepairEntry::sourceAddress() const
{
    return repairWebAddress(sourceUrl);
}

QVariantMap RepairEntry::toVariantMap() const
{
    // Checked once here and used below: an absent or refused address reaches the map as an empty
    // string, and the stored text is not passed on.
    const std::optional<QUrl> image = imageAddress();
    const std::optional<QUrl> source = sourceAddress();
    // The labels and the date text are fixed in the device language of this moment, so a change of
    // language needs a new map. The pending state and the request id are not part of it.
    return {{QStringLiteral("id"), id},
            {QStringLiteral("vehicleCategory"), vehicleCategory.rawValue()},
            {QStringLiteral("categoryLabel"), vehicleCategory.localizedLabel()},
            {QStringLiteral("brand"), brand},
            {QStringLiteral("model"), model},
            {QStringLiteral("errorCode"), errorCode},
            {QStringLiteral("title"), title},
            {QStringLiteral("description"), description},
            {QStringLiteral("solutionSteps"), solutionSteps},
            {QStringLiteral("difficulty"), rawValue(difficulty)},
            {QStringLiteral("difficultyLabel"), difficultyLabel(difficulty)},
            {QStringLiteral("communityVerified"), communityVerified},
            {QStringLiteral("imageAddress"), image ? image->toString() : QString()},
            {QStringLiteral("sourceAddress"), source ? source->toString() : QString()},
            {QStringLiteral("checkedText"), checkedText(checkedAtEpochMillis)}};
}
