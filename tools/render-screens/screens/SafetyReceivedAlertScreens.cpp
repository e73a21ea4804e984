#include "../ScreenRegistry.h"

#include "backend/BackendError.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "../FixtureWait.h"
#include "testing/TestPlatform.h"

namespace {
namespace SCREENS_FILE {

const QUrl sheet(QStringLiteral("qrc:/qt/qml/Quillmere/Safety/qml/ReceivedSafetyAlertView.qml"));
const QString incident = QStringLiteral("Inc7Qm2Lx9Pa4Rt");

// A signed-in contact whose every poll of the incident gets `answer`; an invalid `answer` makes the
// poll fail as a refused or ended alert does.
QVariantMap contactSees(RenderContext &context, const QVariant &answer)
{
    awaitFixture(context.platform.auth->createAccount(QStringLiteral("contact@example.com"), QStringLiteral("secret-123")));
    context.platform.functions->setHandler(
        QStringLiteral("getReceivedSafetyAlert"),
        LocalFunctions::PlainHandler([answer](const QVariantMap &, const CallContext &) -> QVariant {
            if (!answer.isValid())
                throw BackendError(ErrorDomain::functions, BackendCode::PermissionDenied, QStringLiteral("not shared"));
            return answer;
        }));
    return QVariantMap{{QStringLiteral("incidentId"), incident}};
}

QVariantList caretakers(const QStringList &names)
{
    QVariantList entries;
    for (const QString &name : names)
        entries.append(QVariantMap{{QStringLiteral("label"), name}});
    return entries;
}

// The countdown still runs: no position yet, the contact can already answer.
const ScreenRegistration pending({
    QStringLiteral("safety-received-alert-pending"),
    sheet,
    [](RenderContext &context) {
        return contactSees(context, QVariantMap{{QStringLiteral("displayName"), QStringLiteral("Mara Lindqvist")},
                                                {QStringLiteral("pending"), true}});
    },
});

// The alert is out: the latest position with its map link, and two contacts who take care.
const ScreenRegistration located({
    QStringLiteral("safety-received-alert-location"),
    sheet,
    [](RenderContext &context) {
        return contactSees(
            context,
            QVariantMap{{QStringLiteral("displayName"), QStringLiteral("Mara Lindqvist")},
                        {QStringLiteral("location"), QVariantMap{{QStringLiteral("latitude"), 48.137154},
                                                                 {QStringLiteral("longitude"), 11.576124}}},
                        {QStringLiteral("caretakers"), caretakers({QStringLiteral("Anna"), QStringLiteral("Ben")})}});
    },
});

// This contact has answered; the position is not usable (out of range), so none is offered.
const ScreenRegistration caring({
    QStringLiteral("safety-received-alert-caring"),
    sheet,
    [](RenderContext &context) {
        return contactSees(context,
                           QVariantMap{{QStringLiteral("displayName"), QStringLiteral("<b>Mara</b> & Co")},
                                       {QStringLiteral("location"), QVariantMap{{QStringLiteral("latitude"), 91.0},
                                                                                {QStringLiteral("longitude"), 11.5}}},
                                       {QStringLiteral("iAmCaring"), true},
                                       {QStringLiteral("caretakers"), caretakers({QStringLiteral("Jonas")})}});
    },
});

// The alert ended or is not shared with this contact.
const ScreenRegistration failed({
    QStringLiteral("safety-received-alert-failed"),
    sheet,
    [](RenderContext &context) { return contactSees(context, QVariant()); },
});

// The server has nothing to show yet.
const ScreenRegistration loading({
    QStringLiteral("safety-received-alert-loading"),
    sheet,
    [](RenderContext &context) { return contactSees(context, QVariantMap()); },
});

} // namespace SCREENS_FILE
} // namespace
