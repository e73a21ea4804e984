/*
 * Reads the status map for the safety screens and derives from it what may start, what to offer
 * and which hint to show. Small readers take a missing value as false, empty text or an empty
 * list, and the decisions are built on them, so an empty status permits nothing by itself. Hints
 * test the same conditions as the decisions they explain: change a condition in both places. The
 * link and colour helpers do not depend on the status. Nothing is kept between calls.
 */
#include "SafetyRules.h"

#include "engine/SafetyAnswerReaders.h"
#include "engine/SafetyStatusLabels.h"
#include "Platform.h"
#include "device/UrlOpener.h"
#include "text/DictionaryReaders.h"
#include "text/FeatureText.h"

#include "components/ScreenTypes.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>

namespace {

const QString confirmed = QStringLiteral("CONFIRMED");

// The views of other parts that the safety screens show where the build has them, loaded ahead.
void announceSafetyViews()
{
    for (const char *view : {"Shell/push/qml/PushReadinessView.qml", "SosRelay/qml/OfflineSOSCard.qml",
                             "Partners/qml/SafetyAdminPanels.qml", "Chat/friends/qml/FriendsMapView.qml",
                             "Hazards/qml/HazardsView.qml", "Garage/stations/qml/MobilityMapView.qml"})
        ScreenTypes::announce(QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/") + QLatin1String(view)));
}

} // namespace

// Qt runs the function when the application object is constructed, so the views are announced
// before any screen asks for them.
Q_COREAPP_STARTUP_FUNCTION(announceSafetyViews)

bool SafetyRules::flag(const QVariantMap &status, const QString &key)
{
    // The type is checked because QVariant would also convert a number or a string to true; a
    // consent or permission must be a real bool.
    const QVariant value = status.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

QString SafetyRules::text(const QVariantMap &status, const QString &key)
{
    return str(status, key).value_or(QString());
}

// Returns the contacts in their listed order and drops entries that are not maps, so callers can
// use toMap() on each one. A value that is not a list gives an empty result.
QVariantList SafetyRules::contacts(const QVariantMap &status)
{
    QVariantList entries;
    const QVariant value = status.value(QStringLiteral("contacts"));
    if (value.typeId() != QMetaType::QVariantList)
        return entries;
    const QVariantList list = value.toList();
    for (const QVariant &entry : list) {
        if (entry.typeId() == QMetaType::QVariantMap)
            entries.append(entry);
    }
    return entries;
}

bool SafetyRules::hasConfirmedContact(const QVariantMap &status)
{
    const QVariantList entries = contacts(status);
    for (const QVariant &entry : entries) {
        // The match is exact and case-sensitive. A contact without a status compares unequal and
        // does not count.
        if (str(entry.toMap(), QStringLiteral("status")) == confirmed)
            return true;
    }
    return false;
}

// The callers here take an empty map to mean that no incident is running.
QVariantMap SafetyRules::incident(const QVariantMap &status)
{
    return featureRecord(status, QStringLiteral("incident"));
}

// A ready relay is enough by itself, even while the status is still empty. Otherwise all three
// conditions must hold.
bool SafetyRules::canStart(const QVariantMap &status, bool canStartOffline)
{
    if (canStartOffline)
        return true;
    return flag(status, QStringLiteral("enabled")) && flag(status, QStringLiteral("profileReady"))
           && hasConfirmedContact(status);
}

// Names the first missing condition, in the order canStart() tests them. The last text is returned
// without a test of its own, so the hint is meaningful only when canStart() is false.
QString SafetyRules::setupHint(const QVariantMap &status)
{
    if (!flag(status, QStringLiteral("enabled")))
        return featureText(QStringLiteral("SOS wird gerade eingerichtet. Deinen Notfallpass findest du in der Übersicht."),
                           QStringLiteral("SOS is being set up. Find your safety pass in the overview."));
    if (!flag(status, QStringLiteral("profileReady")))
        return featureText(QStringLiteral("Vervollständige zuerst deinen Notfallpass."),
                           QStringLiteral("First complete your safety pass."));
    return featureText(QStringLiteral("Füge im Notfallpass mindestens einen bestätigten Kontakt hinzu."),
                       QStringLiteral("Add at least one confirmed contact in your safety pass."));
}

// Either source is enough, so a local consent counts before the status shows it.
bool SafetyRules::consent(const QVariantMap &status, bool consentLocal)
{
    return consentLocal || flag(status, QStringLiteral("consentAccepted"));
}

// Both sources are needed: the phone's own alert may not be listed in the status yet, and the
// status may list an incident this phone does not run.
bool SafetyRules::alertBlocksRide(const QVariantMap &status, bool ownAlert)
{
    return ownAlert || !incident(status).isEmpty();
}

// Inside this method `consent` is the parameter and hides the method of that name. The
// consentAccepted flag is not read here, so the caller has to pass the combined answer of
// consent().
bool SafetyRules::canStartRide(const QVariantMap &status, bool consent, bool busy, bool rideActive, bool ownAlert)
{
    return !busy && !rideActive && !alertBlocksRide(status, ownAlert) && consent
           && flag(status, QStringLiteral("enabled")) && flag(status, QStringLiteral("profileReady"))
           && hasConfirmedContact(status);
}

// The first obstacle found wins, so the order of the tests decides what the rider reads. An empty
// result means none of these obstacles applies; a busy model or a ride already running is not
// explained here, although canStartRide() refuses both.
QString SafetyRules::startHint(const QVariantMap &status, bool consent, bool ownAlert)
{
    // Must come first: an empty status has no enabled flag either and would otherwise be reported
    // as unavailable.
    if (status.isEmpty())
        return featureText(QStringLiteral("Sicherheitsstatus wird geladen …"), QStringLiteral("Loading safety status …"));
    if (alertBlocksRide(status, ownAlert))
        return featureText(QStringLiteral("Während deiner Sicherheitsmeldung startet keine Fahrt. Beende sie zuerst mit "
                                          "„Mir geht’s gut“."),
                           QStringLiteral("No ride starts during your safety alert. End it first with I am safe."));
    if (!flag(status, QStringLiteral("enabled")))
        return featureText(QStringLiteral("Der Sicherheitsbereich ist momentan nicht verfügbar."),
                           QStringLiteral("Safety features are currently unavailable."));
    // Tested ahead of profileReady so that a missing guardian's consent is named as such, not as a
    // missing name.
    if (flag(status, QStringLiteral("guardianRequired")) && !flag(status, QStringLiteral("guardianApproved")))
        return featureText(
            QStringLiteral("Die Zustimmung deiner sorgeberechtigten Person fehlt noch. Prüfe die Einladung im Notfallpass."),
            QStringLiteral("Your guardian's consent is still missing. Check the invitation in your safety pass."));
    if (!flag(status, QStringLiteral("profileReady")))
        return featureText(QStringLiteral("Speichere Vorname und Nachname im Notfallpass."),
                           QStringLiteral("Save your first and last name in your safety pass."));
    if (!hasConfirmedContact(status))
        return featureText(
            QStringLiteral("Dein Notfallkontakt muss die Einladung per E-Mail bestätigen. Hinzufügen allein reicht noch nicht."),
            QStringLiteral("Your emergency contact must confirm the email invitation. Adding a contact alone is not enough."));
    // Consent is asked for last, once the other conditions are met.
    if (!consent)
        return featureText(QStringLiteral("Erlaube Standort und Bewegung für diese Fahrt."),
                           QStringLiteral("Allow location and motion for this ride."));
    return QString();
}

// Stricter than canStartRide() on consent: it must be on record in the status, a local one is not
// enough. Whether the model is busy plays no part.
bool SafetyRules::offersStartRide(const QVariantMap &status, bool rideActive, bool ownAlert)
{
    return flag(status, QStringLiteral("consentAccepted")) && flag(status, QStringLiteral("enabled"))
           && flag(status, QStringLiteral("profileReady")) && hasConfirmedContact(status)
           && !alertBlocksRide(status, ownAlert) && !rideActive;
}

// Both switches must be on and the learning count must have reached three: a count of 2 offers
// nothing, 3 does.
bool SafetyRules::offersAutomatic(const QVariantMap &status)
{
    return flag(status, QStringLiteral("autoDetectionEnabled")) && flag(status, QStringLiteral("autoOptIn"))
           && featureNumber(featureRecord(status, QStringLiteral("learning")), QStringLiteral("count")) >= 3;
}

QString SafetyRules::contactStatus(const QVariantMap &contact)
{
    return featureStatus(text(contact, QStringLiteral("status")));
}

// Empty when the contact has no WhatsApp flag, so the phone number alone does not produce a line.
QString SafetyRules::whatsappLine(const QVariantMap &contact)
{
    if (!flag(contact, QStringLiteral("whatsapp")))
        return QString();
    return featureText(QStringLiteral("Auch per WhatsApp"), QStringLiteral("Also via WhatsApp")) + QLatin1Char(' ')
           + text(contact, QStringLiteral("whatsappPhone"));
}

// Each address is judged separately, so one unusable entry leaves the other in place and the
// result can be empty. Privacy comes before terms.
QVariantList SafetyRules::legalLinks(const QVariantMap &dictionary)
{
    struct Link
    {
        QString key;
        QString title;
    };
    const Link links[] = {
        {QStringLiteral("privacyUrl"), featureText(QStringLiteral("Datenschutz"), QStringLiteral("Privacy"))},
        {QStringLiteral("termsUrl"), featureText(QStringLiteral("Nutzungsbedingungen"), QStringLiteral("Terms"))},
    };
    QVariantList result;
    for (const Link &link : links) {
        const QString address = text(dictionary, link.key);
        // QUrl lower-cases the scheme, so "HTTPS:" would pass a check of the parsed URL: the scheme
        // is compared as it was written.
        const QUrl url(address, QUrl::StrictMode);
        // The parsed URL is checked as well as the raw prefix: text that starts correctly may
        // still be malformed or, like "https:/path", name no host.
        if (!address.startsWith(QLatin1String("https:")) || !url.isValid() || url.scheme() != QLatin1String("https")
            || url.host().isEmpty())
            continue;
        result.append(QVariantMap{{QStringLiteral("title"), link.title}, {QStringLiteral("url"), url}});
    }
    return result;
}

bool SafetyRules::viewExists(const QUrl &source)
{
    // Qt's file classes address resources with a leading colon, so "qrc:/a/B.qml" is looked up as
    // ":/a/B.qml". Other schemes give false without a lookup.
    return source.scheme() == QLatin1String("qrc") && QFile::exists(QLatin1Char(':') + source.path());
}

namespace {

// An unknown or empty palette name falls through to the nightfall colour.
QColor byPalette(const QString &palette, const char *nightfall, const char *summer, const char *autumn, const char *winter)
{
    if (palette == QLatin1String("summer"))
        return QColor(QLatin1String(summer));
    if (palette == QLatin1String("autumn"))
        return QColor(QLatin1String(autumn));
    if (palette == QLatin1String("winter"))
        return QColor(QLatin1String(winter));
    return QColor(QLatin1String(nightfall));
}

} // namespace

// The palette matters only in dark mode; the light surface is the same for all of them.
QColor SafetyRules::neutralSurface(bool dark, const QString &palette)
{
    return dark ? byPalette(palette, "#1B1E2A", "#17242B", "#211A15", "#17202B") : QColor(QStringLiteral("#ECEEF5"));
}

QColor SafetyRules::plainCardSurface(bool dark, const QString &palette)
{
    return dark ? byPalette(palette, "#12141C", "#0F171B", "#17120F", "#0F151C") : QColor(Qt::white);
}

bool SafetyRules::openLink(const QUrl &url)
{
    // Repeats the scheme and host check because this method accepts any URL, not only those from
    // legalLinks(). A refused URL never reaches the platform's opener; otherwise the opener's own
    // result is returned.
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return false;
    return Platform::current().urlOpener().open(url);
}

#include "moc_SafetyRules.cpp"
