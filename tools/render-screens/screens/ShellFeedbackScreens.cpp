/*
 * Puts the same feedback view on two screens, once for a rider and once for an administrator, told
 * apart by the isAdmin property. The rider's draft goes in directly as properties, while the
 * administrator's entries reach the view through a handler for the listFeedback function. That
 * handler is set before the properties are returned.
 */
#include "../ScreenRegistry.h"

#include "backend/local/LocalFunctions.h"
#include "testing/TestPlatform.h"

namespace {
namespace SCREENS_FILE {

// Has to stay above the registrations: constants of one file are initialised from top to bottom,
// and both registrations read this address.
const QUrl screen(QStringLiteral("qrc:/qt/qml/Quillmere/Shell/feedback/qml/FeedbackView.qml"));

// The time is a double because values such as 1765700000000 do not fit a 32-bit int, while a
// double still holds them exactly.
QVariantMap entry(const QString &id, const QString &user, const QString &category, const QString &text,
                  const QString &status, double createdAt)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("user"), user},
            {QStringLiteral("text"), text},
            {QStringLiteral("category"), category},
            {QStringLiteral("platform"), QStringLiteral("ios")},
            {QStringLiteral("appVersion"), QStringLiteral("2.3.1")},
            {QStringLiteral("createdAt"), createdAt},
            {QStringLiteral("status"), status}};
}

// A rider halfway through writing, with the chips and the enabled send button.
const ScreenRegistration rider({
    QStringLiteral("shell-feedback-rider"),
    screen,
    [](RenderContext &) {
        return QVariantMap{{QStringLiteral("isAdmin"), false},
                           {QStringLiteral("category"), QStringLiteral("bug")},
                           {QStringLiteral("text"), QStringLiteral("Die Karte lädt manchmal erst nach dem zweiten Öffnen.")}};
    },
});

// The administrator's inbox: a new entry from a long address, a read one with an unknown category,
// and an archived one that is not listed.
const ScreenRegistration administrator({
    QStringLiteral("shell-feedback-admin"),
    screen,
    [](RenderContext &context) {
        // Handed over newest first, each time 100000000 below the one before. The tags in the
        // second name show whether the view prints markup as plain text.
        const QVariantList items{
            entry(QStringLiteral("f1"), QStringLiteral("mara.rides-leipzig@example.com"), QStringLiteral("bug"),
                  QStringLiteral("Bitte eine Nachtansicht für die Karte!"), QStringLiteral("NEW"), 1765700000000.0),
            entry(QStringLiteral("f2"), QStringLiteral("<b>ben</b>"), QStringLiteral("rant"),
                  QStringLiteral("Alles super, nur der Sturztest ist mir zu laut."), QStringLiteral("READ"), 1765600000000.0),
            entry(QStringLiteral("f3"), QStringLiteral("carla"), QStringLiteral("bug"), QStringLiteral("Archiviert"),
                  QStringLiteral("ARCHIVED"), 1765500000000.0)};
        // Captures the items by value, since the handler outlives this lambda's locals. It ignores
        // its arguments, so the archived entry is sent too.
        context.platform.functions->setHandler(
            QStringLiteral("listFeedback"), LocalFunctions::PlainHandler([items](const QVariantMap &, const CallContext &) {
                return QVariant(QVariantMap{{QStringLiteral("items"), items}});
            }));
        return QVariantMap{{QStringLiteral("isAdmin"), true}};
    },
    QSize(390, 1100),
});

} // namespace SCREENS_FILE
} // namespace
