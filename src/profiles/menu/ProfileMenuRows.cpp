/*
 * Builds the settings menu as plain data for one rider, in the order shown: every row carries its
 * texts, its screen's address and the properties that screen starts with. profileMenuGroups
 * collects the rows of a group in a local list and hands it to addGroup. Rows whose screen is
 * named here are appended directly, while the others go through addSlotRow, which asks
 * ProfileMenuSlots for the address. Nothing is kept between calls, so the result reflects the
 * rider passed in and the slots as they stand at that moment; a slot filled later shows up with
 * the next call.
 */
#include "ProfileMenuRows.h"

#include "ProfileMenuSlots.h"

#include "components/ScreenTypes.h"
#include "text/FeatureText.h"

#include <QCoreApplication>

namespace {

// These addresses serve both the rows below and announceMenuViews, so a moved QML file is changed
// in one place. They are resource paths held as text: a wrong one compiles and shows only when the
// screen is loaded.
const QUrl vehicleInterestsView(QStringLiteral("qrc:/qt/qml/Quillmere/Profiles/qml/VehicleInterestsView.qml"));
const QUrl privacySettingsView(QStringLiteral("qrc:/qt/qml/Quillmere/Profiles/qml/PrivacySettingsView.qml"));
const QUrl helpView(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/help/qml/HelpView.qml"));
const QUrl adminView(QStringLiteral("qrc:/qt/qml/Quillmere/Moderation/console/qml/AdminView.qml"));
const QUrl safetyControlView(QStringLiteral("qrc:/qt/qml/Quillmere/Safety/qml/SafetyControlView.qml"));

// The screens of the menu's own rows are loaded ahead with the others that Loaders take by address.
void announceMenuViews()
{
    // A new row with a fixed address needs its constant in this list too, or its screen is not
    // announced ahead. Screens from slots are not handled here, as their addresses are looked up
    // row by row. adminView stands once although two rows open it.
    for (const QUrl &view : {vehicleInterestsView, privacySettingsView, helpView, adminView, safetyControlView})
        ScreenTypes::announce(view);
}

QVariantMap riderFields(const User &user)
{
    QVariantMap fields = user.asFirestoreData();
    // Inserted last, so that the record's own uid replaces whatever the stored fields may hold
    // under that key.
    fields.insert(QStringLiteral("uid"), user.uid);
    return fields;
}

// One screen, from the slot "communityTools", serves three rows, and `mode` tells it which of them
// was opened: "name", "blocked" or "badges". Only "name" passes the rider's fields; for the others
// the map stays empty.
QVariantMap communityTools(const QString &mode, const QVariantMap &user = {})
{
    return {{QStringLiteral("mode"), mode}, {QStringLiteral("user"), user}, {QStringLiteral("targetUid"), QString()}};
}

// Appends a row whose screen another part provides, when one does.
void addSlotRow(QList<ProfileMenuRow> &rows, ProfileMenuRow row, const QString &slot)
{
    // Overwrites the view the caller gave, which is why the callers leave that place as {}. The
    // row is this function's own copy, so it can be filled in and then moved into the list.
    row.view = ProfileMenuSlots::view(slot);
    if (!row.view.isEmpty())
        rows.append(std::move(row));
}

void addGroup(QList<ProfileMenuGroup> &groups, const QString &title, QList<ProfileMenuRow> rows)
{
    // Lets callers add their rows without keeping count: a list that no slot has filled leaves no
    // lone title in the menu.
    if (!rows.isEmpty())
        groups.append({QStringLiteral("rows"), title, std::move(rows)});
}

// Relies on the caller having asked showsAdministration first: the role is tested only midway, to
// end the list early, so the rows before that test are returned for whichever user is passed.
QList<ProfileMenuRow> administrationRows(const User &user)
{
    QList<ProfileMenuRow> rows;
    rows.append({QStringLiteral("reportQueue"), QStringLiteral("flag"),
                 featureText(QStringLiteral("Gemeldete Inhalte"), QStringLiteral("Reported content")),
                 featureText(QStringLiteral("Videos, Kommentare, Nachrichten und Profile prüfen"),
                             QStringLiteral("Review videos, comments, messages and profiles")),
                 adminView, {{QStringLiteral("reportsOnly"), true}}, true});
    // The values are matched to ProfileMenuRow by position: id, symbol, title, subtitle, view,
    // properties, ownBar. A field added in the middle of the struct would shift those after it in
    // every row here. The last argument is the slot's name, not part of the row.
    addSlotRow(rows,
               {QStringLiteral("hazardModeration"), QStringLiteral("exclamationmark.triangle"),
                featureText(QStringLiteral("Meldungen moderieren"), QStringLiteral("Moderate reports")),
                featureText(QStringLiteral("Gefahrenmeldungen mit Text, Bild und Standort prüfen"),
                            QStringLiteral("Review hazard reports with text, image and location")),
                {}, {}, true},
               QStringLiteral("hazardModeration"));
    // A moderator without the administrator's role stops here, with the report queue and, if its
    // slot is filled, the hazard reports: one or two rows. The administrator gets these and the
    // ones below.
    if (user.role != UserRole::admin)
        return rows;
    addSlotRow(rows,
               {QStringLiteral("suggestionReview"), QStringLiteral("lightbulb"),
                featureText(QStringLiteral("Vorschläge prüfen"), QStringLiteral("Review suggestions")),
                featureText(QStringLiteral("Wochenvorschläge annehmen oder ablehnen"),
                            QStringLiteral("Approve or reject the weekly suggestions")),
                {}, {}, false},
               QStringLiteral("suggestionReview"));
    // Opens the same screen as the report queue above; the value of "reportsOnly" is what tells
    // the two rows apart.
    rows.append({QStringLiteral("moderationConsole"), QStringLiteral("checkmark.shield"),
                 featureText(QStringLiteral("Moderation"), QStringLiteral("Moderation")),
                 featureText(QStringLiteral("Häkchen vergeben, Nutzer sperren"), QStringLiteral("Verify and suspend accounts")),
                 adminView, {{QStringLiteral("reportsOnly"), false}}, true});
    // The row's id and its slot differ here: the id must stay distinct within the menu, while the
    // slot is shared with the display name and blocked profiles rows.
    addSlotRow(rows,
               {QStringLiteral("communityBadges"), QStringLiteral("rosette"),
                featureText(QStringLiteral("Community-Abzeichen"), QStringLiteral("Community badges")),
                featureText(QStringLiteral("Eigene Abzeichen erstellen und verwalten"),
                            QStringLiteral("Create and manage custom badges")),
                {}, communityTools(QStringLiteral("badges")), true},
               QStringLiteral("communityTools"));
    rows.append({QStringLiteral("sosAdministration"), QStringLiteral("shield.checkered"),
                 featureText(QStringLiteral("SOS-Verwaltung"), QStringLiteral("SOS administration")),
                 featureText(QStringLiteral("Sicherheitsbereich und geprüfte Partner-Apps"),
                             QStringLiteral("Safety settings and reviewed partner apps")),
                 safetyControlView, {{QStringLiteral("canGoBack"), true}}, true});
    addSlotRow(rows,
               {QStringLiteral("partnerApplications"), QStringLiteral("puzzlepiece.extension"),
                featureText(QStringLiteral("API-Anträge"), QStringLiteral("API applications")),
                featureText(QStringLiteral("Drittanbieter-Apps mit Testvideo prüfen"),
                            QStringLiteral("Review third-party apps with their test video")),
                {}, {}, true},
               QStringLiteral("partnerApplications"));
    return rows;
}

} // namespace

bool showsAdministration(const User &user)
{
    return user.role == UserRole::admin || user.isModerator;
}

QList<ProfileMenuGroup> profileMenuGroups(const std::optional<User> &user)
{
    QList<ProfileMenuGroup> groups;
    if (!user)
        return groups;

    QList<ProfileMenuRow> messages;
    // The only row of its group, so with the slot "chatList" empty the whole group goes.
    addSlotRow(messages,
               {QStringLiteral("chatList"), QStringLiteral("paperplane"),
                featureText(QStringLiteral("Nachrichten"), QStringLiteral("Messages")),
                featureText(QStringLiteral("Deine Chats und Chat-Anfragen"), QStringLiteral("Your chats and chat requests")),
                {}, {}, true},
               QStringLiteral("chatList"));
    addGroup(groups, featureText(QStringLiteral("Nachrichten"), QStringLiteral("Messages")), std::move(messages));

    QList<ProfileMenuRow> account;
    // The rider's fields are copied into the row when the menu is built. They stay current because
    // ProfileMenuState builds the menu anew when the session's user changes.
    addSlotRow(account,
               {QStringLiteral("displayName"), QStringLiteral("pencil"),
                featureText(QStringLiteral("Anzeigename ändern"), QStringLiteral("Change display name")),
                featureText(QStringLiteral("Einmal alle 24 Stunden"), QStringLiteral("Once every 24 hours")),
                {}, communityTools(QStringLiteral("name"), riderFields(*user)), true},
               QStringLiteral("communityTools"));
    account.append({QStringLiteral("vehicleInterests"), QStringLiteral("scooter"),
                    featureText(QStringLiteral("Meine Fahrzeuge"), QStringLiteral("My vehicles")),
                    featureText(QStringLiteral("Interessen im Feed und Fahrzeuge in der Garage"),
                                QStringLiteral("Feed interests and garage vehicles")),
                    vehicleInterestsView, {}, true});
    addGroup(groups, featureText(QStringLiteral("Konto"), QStringLiteral("Account")), std::move(account));

    QList<ProfileMenuRow> privacy;
    privacy.append({QStringLiteral("privacy"), QStringLiteral("hand.raised"),
                    featureText(QStringLiteral("Privatsphäre"), QStringLiteral("Privacy")),
                    featureText(QStringLiteral("Follower-Listen und Chat-Anfragen"),
                                QStringLiteral("Follower lists and chat requests")),
                    privacySettingsView, {{QStringLiteral("uid"), user->uid}}, true});
    addSlotRow(privacy,
               {QStringLiteral("blocked"), QStringLiteral("person.crop.circle.badge.xmark"),
                featureText(QStringLiteral("Blockierte Nutzer"), QStringLiteral("Blocked profiles")),
                featureText(QStringLiteral("Blockierungen ansehen und aufheben"), QStringLiteral("Review and remove blocks")),
                {}, communityTools(QStringLiteral("blocked")), true},
               QStringLiteral("communityTools"));
    addGroup(groups, featureText(QStringLiteral("Privatsphäre"), QStringLiteral("Privacy")), std::move(privacy));

    // Appended without addGroup, which would drop them for their empty row lists. The screen draws
    // them by their kind.
    groups.append({QStringLiteral("appearance"), featureText(QStringLiteral("Darstellung"), QStringLiteral("Appearance")), {}});
    groups.append({QStringLiteral("palette"), featureText(QStringLiteral("Farbwelt"), QStringLiteral("Color theme")), {}});

    // The two false values belong together: the screen is told to show no title, and without a bar
    // of its own it gets the menu's bar.
    addGroup(groups, featureText(QStringLiteral("Hilfe"), QStringLiteral("Help")),
             {{QStringLiteral("help"), QStringLiteral("questionmark.circle"),
               featureText(QStringLiteral("Hilfe & Über Quillmere"), QStringLiteral("Help & about Quillmere")),
               featureText(QStringLiteral("App erklärt, Nutzungsbedingungen, Datenschutz"),
                           QStringLiteral("App explained, terms, privacy")),
               helpView, {{QStringLiteral("showsTitle"), false}}, false}});

    // The rows are built only when the test passes, as administrationRows requires. This group is
    // never dropped, since the report queue needs no slot.
    if (showsAdministration(*user))
        addGroup(groups, featureText(QStringLiteral("Verwaltung"), QStringLiteral("Administration")), administrationRows(*user));

    groups.append({QStringLiteral("signOut"), featureText(QStringLiteral("Abmelden"), QStringLiteral("Sign out")), {}});
    return groups;
}

// Runs the function once the application object is being constructed, or at once if it already
// exists. It stands below the address constants because statics of one source file are initialised
// from top to bottom, so they are ready in either case.
Q_COREAPP_STARTUP_FUNCTION(announceMenuViews)
