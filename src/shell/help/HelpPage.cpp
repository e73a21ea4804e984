/*
 * Supplies the help topics and legal documents as lists of maps and opens a legal document outside
 * the app. An address is made of a root, which defaultLegalRoot takes from the settings, and the
 * suffix of the chosen document; legalAddress joins and checks the two, and open passes on only
 * what it accepts. Nothing is kept between calls: lists and addresses are built anew each time.
 */
#include "HelpPage.h"

#include "Platform.h"
#include "device/Settings.h"
#include "device/UrlOpener.h"
#include "text/FeatureText.h"

#include <QUrl>

namespace {

QVariantMap topic(const QString &title, const QString &text)
{
    // Readers find the parts by key name at run time, so a key renamed here shows up as missing
    // text, not as a compile error.
    return {{QStringLiteral("title"), title}, {QStringLiteral("text"), text}};
}

QVariantMap document(const QString &title, const QString &icon, const QString &suffix)
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("icon"), icon}, {QStringLiteral("suffix"), suffix}};
}

} // namespace

QVariantList HelpPage::topics()
{
    // The language is chosen while the list is built; a list fetched earlier keeps its texts when
    // the language changes.
    return {
        topic(featureText(QStringLiteral("Feed"), QStringLiteral("Feed")),
              featureText(QStringLiteral("Kurze Videos und Beiträge von Fahrerinnen und Fahrern. Likes und Kommentare, "
                                         "Folgen und Chat-Anfragen."),
                          QStringLiteral("Short videos and posts from riders. Likes, comments, follows and chat requests."))),
        topic(featureText(QStringLiteral("Garage"), QStringLiteral("Garage")),
              featureText(QStringLiteral("Deine Fahrzeuge mit Foto und Daten an einem Ort."),
                          QStringLiteral("Your vehicles with photos and details in one place."))),
        topic(featureText(QStringLiteral("Reparatur & KI"), QStringLiteral("Repair & AI")),
              featureText(QStringLiteral("Fehlercodes nachschlagen, Probleme beschreiben und den KI-Assistenten fragen."),
                          QStringLiteral("Look up error codes, describe problems and ask the AI assistant."))),
        topic(featureText(QStringLiteral("SOS & Sturzerkennung"), QStringLiteral("SOS & fall detection")),
              featureText(QStringLiteral("Bei einem Sturz oder per SOS-Knopf läuft ein Countdown. Ohne Entwarnung bekommen "
                                         "deine Kontakte eine Nachricht mit deinem Standort. Du entscheidest, wer Kontakt ist."),
                          QStringLiteral("After a fall or via the SOS button a countdown runs. Without an all-clear your "
                                         "contacts get a message with your location. You decide who is a contact."))),
        topic(featureText(QStringLiteral("Meldungen & Karte"), QStringLiteral("Reports & map")),
              featureText(QStringLiteral("Gefahren und Hindernisse melden und ansehen, Freunde-Karte, Ladestationen. Nur im "
                                         "Stand bedienbar."),
                          QStringLiteral("Report and view hazards and obstacles, friends map, charging stations. Only usable "
                                         "while stationary."))),
        topic(featureText(QStringLiteral("Nachrichten"), QStringLiteral("Messages")),
              featureText(QStringLiteral("Chats mit anderen Fahrerinnen und Fahrern nach Anfrage."),
                          QStringLiteral("Chats with other riders on request."))),
    };
}

QVariantList HelpPage::legalDocuments()
{
    // Only the title depends on the language. The suffix is part of the address and stays the same
    // in both.
    return {
        document(featureText(QStringLiteral("Nutzungsbedingungen"), QStringLiteral("Terms of use")),
                 QStringLiteral("doc.text"), QStringLiteral("nutzungsbedingungen")),
        document(featureText(QStringLiteral("Datenschutzerklärung"), QStringLiteral("Privacy policy")),
                 QStringLiteral("hand.raised"), QStringLiteral("datenschutz")),
        document(featureText(QStringLiteral("Impressum"), QStringLiteral("Imprint")), QStringLiteral("doc.text"),
                 QStringLiteral("impressum")),
    };
}

QString HelpPage::defaultLegalRoot()
{
    // A backend that serves its own documents (the embedded one, on this computer) names them.
    if (const QString served = Platform::current().settings().text(legalRootKey).value_or(QString()); !served.isEmpty())
        return served;
    // The default host steps in only when the setting is absent. The root built from it has no
    // closing slash, since legalAddress adds one before the suffix.
    const QString host = Platform::current().settings().text(functionsHostKey).value_or(defaultFunctionsHost);
    return QStringLiteral("https://") + host + QStringLiteral("/quillmereLegal");
}

QUrl HelpPage::legalAddress(const QString &legalRoot, const QString &suffix)
{
    // StrictMode makes an address with a stray space invalid, where the default mode would mend it
    // to %20. QUrl keeps the scheme in lower case, so a setting written with HTTPS passes the test
    // below.
    const QUrl url(legalRoot + QLatin1Char('/') + suffix, QUrl::StrictMode);
    // Only web pages leave the app from here, whatever the setting holds.
    const bool web = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    // A valid address can still lack a host, as with three slashes after the scheme, and would
    // then name no server.
    if (!url.isValid() || !web || url.host().isEmpty())
        return QUrl();
    return url;
}

bool HelpPage::open(const QString &legalRoot, const QString &suffix)
{
    const QUrl url = legalAddress(legalRoot, suffix);
    if (url.isEmpty())
        return false;
    // True means that the address was handed over, not that the page has loaded.
    Platform::current().urlOpener().open(url);
    return true;
}

#include "moc_HelpPage.cpp"
