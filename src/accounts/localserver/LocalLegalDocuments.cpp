/*
 * Builds the terms, the privacy notice and the imprint of a local installation as complete HTML
 * pages and registers them with the document server. Each text function writes a German and an
 * English fragment and hands both to page(), which adds the common frame; localLegalDocuments
 * pairs the results with their names. The privacy notice alone depends on input, the data folder.
 * The pages are built anew on each call of localLegalDocuments.
 */
#include "LocalLegalDocuments.h"

#include "backend/local/LocalDocumentServer.h"

#include <QDir>

namespace {

// The fragments are inserted as they are, so they must be finished HTML with outside text already
// escaped. German is the language of the document; the English part sits in a section with its own
// lang attribute.
QString page(const QString &germanTitle, const QString &englishTitle, const QString &german, const QString &english)
{
    // %1 and %2 each occur twice, in the title and as a heading. The single arg() call fills all
    // places in one pass, so a percent number inside a fragment is left alone; chained calls would
    // replace it.
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                          "<title>%1 / %2</title>"
                          "<style>body{font-family:sans-serif;max-width:40em;margin:2em auto;padding:0 1em;"
                          "line-height:1.5}code{word-break:break-all}</style></head><body>\n"
                          "<h1>%1</h1>\n%3\n<hr>\n<section lang=\"en\"><h1>%2</h1>\n%4\n</section>\n</body></html>\n")
        .arg(germanTitle, englishTitle, german, english);
}

// Both languages make the same statements, so a change to one needs the same change in the other.
QString terms()
{
    const QString german = QStringLiteral(
        "<p>Diese Quillmere-Installation läuft vollständig auf diesem Computer. Ihr Backend ist in die App "
        "eingebaut: Konten, Beiträge, Kommentare, Meldungen und Feedback bleiben hier und erreichen niemanden "
        "außerhalb dieses Computers.</p>"
        "<p>Sie dient zum Ausprobieren und Entwickeln. Wer die App hier startet, betreibt sie selbst und ist für "
        "die eingegebenen Inhalte verantwortlich. Es gibt keinen Anbieter, keinen Support und keine Zusage, "
        "dass Daten erhalten bleiben.</p>"
        "<p>Die Sicherheitsfunktionen (Sturzerkennung, SOS) können hier niemanden benachrichtigen: Ohne "
        "gehostetes Backend und Push-Dienst verlässt keine Warnung diesen Computer. Verlass dich unterwegs "
        "nicht auf diese Installation.</p>");
    const QString english = QStringLiteral(
        "<p>This Quillmere installation runs entirely on this computer. Its backend is built into the app: "
        "accounts, posts, comments, reports and feedback stay here and reach nobody outside this computer.</p>"
        "<p>It is meant for trying and developing the app. Whoever starts the app here runs it and is "
        "responsible for what is entered. There is no provider, no support and no promise that data is "
        "kept.</p>"
        "<p>The safety features (fall detection, SOS) cannot notify anyone here: without a hosted backend and "
        "push service no alert leaves this computer. Do not rely on this installation on the road.</p>");
    return page(QStringLiteral("Nutzungsbedingungen"), QStringLiteral("Terms of use"), german, english);
}

// The places are written here by hand and not taken from the code that stores the data, so this
// text has to follow when a file or folder moves or a new kind of data is kept.
QString privacy(const QString &dataFolder)
{
    const QDir dir(dataFolder);
    // Joins folder and relative path, so /data and mail give /data/mail. Escaping comes before the
    // code tags are put around it, which shows a folder named a&b as text and keeps the tags
    // working.
    const auto at = [&dir](const QString &relative) {
        return QStringLiteral("<code>%1</code>").arg(QDir::toNativeSeparators(dir.filePath(relative)).toHtmlEscaped());
    };
    const QString folder = QStringLiteral("<code>%1</code>").arg(QDir::toNativeSeparators(dataFolder).toHtmlEscaped());
    // %1 the folder, %2 to %6 the places in it.
    const auto placed = [&](const QString &text) {
        // One arg() call with all six values: a folder whose name contains %2 keeps it, because
        // inserted text is not searched again. The order of the values is the numbering in both
        // texts, so a new place needs its number in each.
        return text.arg(folder, at(QStringLiteral("backend/accounts.json")), at(QStringLiteral("backend/documents")),
                        at(QStringLiteral("backend/files")), at(QStringLiteral("mail")), at(QStringLiteral("settings.ini")));
    };
    const QString german = QStringLiteral(
        "<p>Alles, was diese Installation speichert, liegt im Datenordner %1 auf diesem Computer. Nichts "
        "davon wird an einen Server geschickt.</p><ul>"
        "<li>%2: die Konten – E-Mail-Adresse, das Passwort nur als gesalzener PBKDF2-SHA256-Hash, die "
        "Kennung eines Google-Kontos, Bestätigungsstatus und Anmeldezeiten.</li>"
        "<li>%3: die Dokumente – Profile (Nutzername, Geburtsdatum, Altersstufe, Fahrzeugkategorien, "
        "Einstellungen), Beiträge, Kommentare, Likes, Meldungen, Zustimmungen zu diesen Bedingungen und "
        "Feedback.</li>"
        "<li>%4: hochgeladene Bilder wie Profilbild und Banner.</li>"
        "<li>%5: die „Mails“ (Bestätigungs- und Passwort-Links) als Textdateien.</li>"
        "<li>%6: Geräteeinstellungen wie Farbpalette und Erscheinungsbild.</li></ul>"
        "<p>Bilder aus dem Netz werden im Cache-Ordner des Benutzers zwischengespeichert. Wer Zugriff auf "
        "diesen Computer hat, kann diese Dateien lesen. Löschen: Konto in der App löschen oder den "
        "Datenordner entfernen.</p>");
    const QString english = QStringLiteral(
        "<p>Everything this installation keeps lies in the data folder %1 on this computer. None of it is "
        "sent to a server.</p><ul>"
        "<li>%2: the accounts – e-mail address, the password only as a salted PBKDF2-SHA256 hash, the "
        "identifier of a Google account, confirmation state and sign-in times.</li>"
        "<li>%3: the documents – profiles (username, birth date, age mode, vehicle categories, settings), "
        "posts, comments, likes, reports, consents to these terms and feedback.</li>"
        "<li>%4: uploaded pictures such as the avatar and the banner.</li>"
        "<li>%5: the “mails” (confirmation and password links) as text files.</li>"
        "<li>%6: device settings such as the palette and the appearance.</li></ul>"
        "<p>Pictures from the web are cached in the user's cache folder. Anyone with access to this computer "
        "can read these files. To delete: delete the account in the app, or remove the data folder.</p>");
    // The places are filled in before page() is called, since its single pass would leave %1 to %6
    // standing within the fragments.
    return page(QStringLiteral("Datenschutzerklärung"), QStringLiteral("Privacy policy"), placed(german), placed(english));
}

// Takes no input and names no operator, so the page is the same for each installation.
QString imprint()
{
    const QString german = QStringLiteral(
        "<p>Diese Installation hat keinen Anbieter: Sie läuft auf diesem Computer und wird von der Person "
        "betrieben, die sie gestartet hat.</p>");
    const QString english = QStringLiteral(
        "<p>This installation has no provider: it runs on this computer and is operated by the person who "
        "started it.</p>");
    return page(QStringLiteral("Impressum"), QStringLiteral("Imprint"), german, english);
}

} // namespace

// toUtf8() has to agree with the charset in the head of the page and with the content type in
// serveLocalLegalDocuments. consentAnswer builds its addresses from the first two names, so
// renaming one here breaks the link there.
QList<LocalLegalDocument> localLegalDocuments(const QString &dataFolder)
{
    return {
        {QStringLiteral("nutzungsbedingungen"), terms().toUtf8()},
        {QStringLiteral("datenschutz"), privacy(dataFolder).toUtf8()},
        {QStringLiteral("impressum"), imprint().toUtf8()},
    };
}

void serveLocalLegalDocuments(LocalDocumentServer &server, const QString &dataFolder)
{
    // The pages are built here with the folder as it is now; a later change of the folder does not
    // reach the bytes handed over. The imprint, for example, is registered as
    // /quillmereLegal/impressum.
    for (const LocalLegalDocument &document : localLegalDocuments(dataFolder))
        server.addDocument(localLegalPath + QLatin1Char('/') + document.name, "text/html; charset=utf-8", document.html);
}
