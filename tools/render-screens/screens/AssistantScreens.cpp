/*
 * Registers the pictures of the assistant's chat screen, from an empty chat to one with its images
 * used up. Each callback goes through assistantWith, which fills the local backend, creates a
 * rider and a fresh view model, and then runs the picture's own steps on that model. The returned
 * properties carry the model to the QML screen. Limits have to be chosen before that call, because
 * they are handed over when the assistant functions are registered.
 */
#include "../ScreenRegistry.h"

#include "chat/AiChatViewModel.h"
#include "localserver/LocalAssistantFunctions.h"
#include "localserver/LocalRepairFunctions.h"

#include "Platform.h"
#include "backend/database/LocalDocumentDatabase.h"
#include "backend/local/LocalAuth.h"
#include "backend/local/LocalFunctions.h"
#include "../FixtureWait.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

namespace {
namespace SCREENS_FILE {

const QUrl chatView(QStringLiteral("qrc:/qt/qml/Quillmere/Assistant/qml/AiChatView.qml"));

// The view model handed to the screen, kept until the platform goes.
struct RenderedAssistantModel
{
    // The QML screen gets a plain pointer to this model, so it must stay owned here after the
    // registration's callback has returned.
    std::unique_ptr<AiChatViewModel> model;
};

// Draws a 300 by 200 picture in memory and returns it encoded as PNG, so the chat pictures need no
// image file on disk.
QByteArray assistantPhoto()
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(QColor(70, 110, 150));
    QPainter painter(&image);
    painter.fillRect(QRect(40, 120, 220, 50), QColor(30, 30, 36));
    painter.setBrush(QColor(220, 200, 60));
    painter.drawEllipse(QPoint(230, 60), 30, 30);
    // The painter lets go of the image before save reads its pixels.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A signed-in rider with a scooter in the garage and the built-in knowledge base, the assistant
// answering with `limits`; then `drive` on the screen's view model with its status loaded.
QVariantMap assistantWith(TestPlatform &platform, LocalAssistantLimits limits,
                          const std::function<void(AiChatViewModel &)> &drive = {})
{
    registerLocalAssistantFunctions(*platform.functions, *platform.database, *platform.clock, limits);
    seedLocalRepairKnowledgeBase(*platform.database, *platform.clock);
    const Query entries{CollectionPath(QStringLiteral("repairEntries"))};
    // Polls until at least one repair entry can be read, so that no question is asked against an
    // empty knowledge base.
    waitForFixture([&] { return !awaitFixture(platform.database->getDocuments(entries)).isEmpty(); });
    // The account comes before the garage entry because its uid is part of that document's path.
    const QString uid = awaitFixture(platform.auth->createAccount(QStringLiteral("mara@example.com"), QStringLiteral("secret-123"))).uid;
    awaitFixture(platform.database->set(DocumentPath::parse(QStringLiteral("users/") + uid + QStringLiteral("/garage/g1")),
                                        {{QStringLiteral("vehicleCategory"), QStringLiteral("E_SCOOTER")},
                                         {QStringLiteral("brand"), QStringLiteral("Voltaro")},
                                         {QStringLiteral("model"), QStringLiteral("V1")},
                                         {QStringLiteral("isSelected"), true}}));

    auto &holder = Platform::current().shared<RenderedAssistantModel>();
    holder.model = std::make_unique<AiChatViewModel>();
    AiChatViewModel &vm = *holder.model;
    awaitFixture(vm.refreshStatus());
    // Without steps of its own a picture passes an empty function, and calling that would throw.
    if (drive)
        drive(vm);
    // The variant holds a QObject pointer and no ownership; the model stays with the shared
    // holder.
    return {{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject *>(&vm))}};
}

// Only the exact code "de" selects the German text; any other language gets the English one. Both
// are read as UTF-8 because of the umlauts.
QString question(const QString &language, const char *german, const char *english)
{
    return language == QLatin1String("de") ? QString::fromUtf8(german) : QString::fromUtf8(english);
}

// A new chat: the introduction card with the rider's images and messages left.
const ScreenRegistration emptyChat({
    QStringLiteral("assistant-chat-empty"),
    chatView,
    [](RenderContext &context) { return assistantWith(context.platform, {}); },
});

// A conversation with a photo sent, another one waiting, and the token bar.
const ScreenRegistration conversation({
    QStringLiteral("assistant-chat-conversation"),
    chatView,
    [](RenderContext &context) {
        const QString language = context.language;
        return assistantWith(context.platform, {}, [language](AiChatViewModel &vm) {
            vm.addImages({assistantPhoto()});
            awaitFixture(vm.sendMessage(question(language, "Das Display zeigt E10 und der Motor läuft nicht.",
                                                 "The display shows E10 and the motor does not run.")));
            awaitFixture(vm.sendMessage(question(language, "Wo sitzt der Stecker?", "Where is the plug?")));
            // Added after the last send, so this photo stays in the composer as the waiting one.
            vm.addImages({assistantPhoto()});
        });
    },
    QSize(390, 1100),
});

// A chat whose token budget is used up: the footer to continue in a new chat.
const ScreenRegistration fullChat({
    QStringLiteral("assistant-chat-full"),
    chatView,
    [](RenderContext &context) {
        LocalAssistantLimits limits;
        // Kept low so that the one question below is enough to fill the chat.
        limits.chatTokenLimit = 60;
        const QString language = context.language;
        return assistantWith(context.platform, limits, [language](AiChatViewModel &vm) {
            awaitFixture(vm.sendMessage(question(language, "Der Gasgriff reagiert beim Einschalten schon.",
                                                 "The throttle reacts as soon as I switch on.")));
        });
    },
});

// The history of earlier chats, one of them full.
const ScreenRegistration history({
    QStringLiteral("assistant-chat-history"),
    chatView,
    [](RenderContext &context) {
        LocalAssistantLimits limits;
        limits.chatTokenLimit = 120;
        const QString language = context.language;
        // Capturing the context by reference works because assistantWith runs these steps before
        // it returns.
        return assistantWith(context.platform, limits, [language, &context](AiChatViewModel &vm) {
            awaitFixture(vm.sendMessage(question(language, "Bremse quietscht", "Brake squeaks")));
            vm.newChat();
            // The test clock is moved on by one minute, so the two chats do not carry the same
            // time in the history.
            context.platform.clock->advance(60'000);
            awaitFixture(vm.sendMessage(question(language, "Akku", "Battery")));
            awaitFixture(vm.toggleHistory());
        });
    },
});

// Images used up and an error shown in the error line.
const ScreenRegistration imagesUsedUp({
    QStringLiteral("assistant-chat-images-used-up"),
    chatView,
    [](RenderContext &context) {
        LocalAssistantLimits limits;
        // The photo sent with the first message takes up this single image.
        limits.imagesPerWindow = 1;
        return assistantWith(context.platform, limits, [](AiChatViewModel &vm) {
            vm.addImages({assistantPhoto()});
            awaitFixture(vm.sendMessage(QStringLiteral("E10?")));
            // These bytes are plain text and cannot be decoded as an image, which gives the error
            // line something to show.
            vm.addImages({QByteArray("kein Bild")});
        });
    },
});

} // namespace SCREENS_FILE
} // namespace
