/*
 * Registers two renderings of the safety pass view. Each setup callback first calls serve(), which
 * signs a rider in and installs the answer to the status request, and then hands the view a status
 * model as `vm`. The order matters: loadedModel() refreshes at once and waits for the result, so
 * the handler has to be in place before it runs.
 */
#include "SafetyFixture.h"

namespace {
namespace SCREENS_FILE {

using namespace safetyfixture;

const QUrl pass(QStringLiteral("qrc:/qt/qml/Quillmere/Safety/qml/SafetyPassView.qml"));
const QSize tall{390, 1500};

// The pass with a contact in each state the server reports, one with WhatsApp alerts.
const ScreenRegistration contacts({
    QStringLiteral("safety-pass-contacts"),
    pass,
    [](RenderContext &context) {
        QVariantMap status = readyStatus();
        QVariantMap whatsapp = contact(QStringLiteral("c2"), QStringLiteral("anna.berger@example.com"), QStringLiteral("CONFIRMED"));
        whatsapp.insert(QStringLiteral("whatsapp"), true);
        whatsapp.insert(QStringLiteral("whatsappPhone"), QStringLiteral("+43 660 1234567"));
        // Replaces the single confirmed contact that readyStatus() stored under the same key, so
        // exactly these three are served.
        status.insert(QStringLiteral("contacts"),
                      QVariantList{contact(QStringLiteral("c1"), QStringLiteral("ben.okafor@example.com"), QStringLiteral("INVITED")),
                                   whatsapp,
                                   contact(QStringLiteral("c3"), QStringLiteral("chris@example.com"), QStringLiteral("REVOKED"))});
        serve(context, status);
        return QVariantMap{{QStringLiteral("vm"), loadedModel()}};
    },
    tall,
});

// A young rider: the guardian's consent comes before the name.
const ScreenRegistration guardian({
    QStringLiteral("safety-pass-guardian"),
    pass,
    [](RenderContext &context) {
        // Built from scratch instead of from readyStatus(), so the answer carries no name, consent
        // or contact.
        serve(context, {{QStringLiteral("enabled"), true},
                        {QStringLiteral("guardianRequired"), true},
                        {QStringLiteral("guardianApproved"), false}});
        return QVariantMap{{QStringLiteral("vm"), loadedModel()}};
    },
    tall,
});

} // namespace SCREENS_FILE
} // namespace
