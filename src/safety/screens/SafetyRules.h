#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

// What the safety screens decide from a safety status dictionary: whether SOS or a ride can start,
// which set-up step is missing, which contacts and links to show. Pure functions of their
// arguments (the texts follow the device language); a flag counts only when it holds a real
// boolean true, a list only when it holds dictionaries. Main thread for QML, any thread otherwise.
class SafetyRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static bool flag(const QVariantMap &status, const QString &key);
    // The text under `key`; empty when missing or of another kind.
    Q_INVOKABLE static QString text(const QVariantMap &status, const QString &key);
    // The "contacts" entries that are dictionaries, in order.
    Q_INVOKABLE static QVariantList contacts(const QVariantMap &status);
    // Some contact's "status" is exactly "CONFIRMED".
    Q_INVOKABLE static bool hasConfirmedContact(const QVariantMap &status);
    // The rider's running incident; empty when there is none.
    Q_INVOKABLE static QVariantMap incident(const QVariantMap &status);

    // The SOS button reacts: the relay could send offline, or the pass is complete with a
    // confirmed contact.
    Q_INVOKABLE static bool canStart(const QVariantMap &status, bool canStartOffline);
    // The hint under a disabled SOS button.
    Q_INVOKABLE static QString setupHint(const QVariantMap &status);

    // The ride screen's consent: the local switch, or a consent on record at the server.
    Q_INVOKABLE static bool consent(const QVariantMap &status, bool consentLocal);
    // The rider's own alert runs on this phone (`ownAlert`) or the status lists an incident: no ride
    // starts meanwhile.
    Q_INVOKABLE static bool alertBlocksRide(const QVariantMap &status, bool ownAlert);
    // "Start ride" on the ride screen is enabled: set up, consented, no ride runs yet and no alert.
    Q_INVOKABLE static bool canStartRide(const QVariantMap &status, bool consent, bool busy, bool rideActive,
                                         bool ownAlert);
    // Why a ride cannot start yet; empty when nothing is missing.
    Q_INVOKABLE static QString startHint(const QVariantMap &status, bool consent, bool ownAlert);
    // The hub offers "Start ride".
    Q_INVOKABLE static bool offersStartRide(const QVariantMap &status, bool rideActive, bool ownAlert);
    // The ride screen offers "Detect automatically": switched on, opted in, three learning rides.
    Q_INVOKABLE static bool offersAutomatic(const QVariantMap &status);

    // A contact's status label; an unknown code shows as it is.
    Q_INVOKABLE static QString contactStatus(const QVariantMap &contact);
    // "Also via WhatsApp <number>" for a contact with WhatsApp alerts; empty otherwise.
    Q_INVOKABLE static QString whatsappLine(const QVariantMap &contact);

    // The privacy and terms links of a status dictionary, privacy first, each {"title", "url"} and
    // only for an https address with a host.
    Q_INVOKABLE static QVariantList legalLinks(const QVariantMap &dictionary);

    // The neutral surface of a disabled SOS disc and of the fall test's result: light, or dark by
    // palette ("nightfall", "summer", "autumn", "winter").
    Q_INVOKABLE static QColor neutralSurface(bool dark, const QString &palette);
    // The near-black of a dark card on the ride screen, by palette; white in light mode.
    Q_INVOKABLE static QColor plainCardSurface(bool dark, const QString &palette);

    // Opens a legal link with the system; only https addresses leave the app.
    Q_INVOKABLE static bool openLink(const QUrl &url);

    // A screen of another part is in this build (its QML file is among the resources).
    Q_INVOKABLE static bool viewExists(const QUrl &source);
};
