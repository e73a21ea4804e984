/*
 * Registers the pictures of the suggestion form and of the screen where suggestions are reviewed.
 * No real suggestion logic runs behind them: answerWith installs fixed answers for the backend
 * functions, and withWishModel or withReviewModel then creates the view model that reads them. An
 * answer must therefore be installed before the model that asks for it. The models are held in a
 * shared object of the platform, while the screens get plain pointers. The waiting picture
 * differs, as its status call is suspended until the platform clears its shared objects.
 */
#include "../ScreenRegistry.h"

#include "review/AiWishReviewViewModel.h"
#include "wish/AiWishViewModel.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "backend/local/LocalFunctions.h"
#include "../FixtureWait.h"
#include "testing/TestPlatform.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>

#include <coroutine>
#include <memory>
#include <vector>

namespace {
namespace SCREENS_FILE {

// The form and the review list are separate QML screens, each with its own view model type.
const QUrl wishView(QStringLiteral("qrc:/qt/qml/Quillmere/Assistant/wish/qml/AiWishView.qml"));
const QUrl reviewView(QStringLiteral("qrc:/qt/qml/Quillmere/Assistant/review/qml/AiWishReviewView.qml"));

// Calls that do not answer while the picture is taken. When the platform clears its shared objects
// they fail (Unavailable): made before anything else asks for a shared object, this goes last, while
// the platform is still installed.
struct HeldWishCalls
{
    // Suspended coroutines in the order in which they were called; each one is resumed once, by
    // the destructor.
    std::vector<std::coroutine_handle<>> held;
    ~HeldWishCalls()
    {
        // The list is moved out before the loop, so a call that gets held during a resume cannot
        // invalidate the iteration.
        for (std::coroutine_handle<> handle : std::exchange(held, {}))
            handle.resume();
    }
};

// Awaiting this parks the calling coroutine in the list of held calls instead of waiting for a
// result.
struct HoldWishCall
{
    // Not owned; the list has to outlive the moment of suspension, which holds for the platform's
    // shared object.
    HeldWishCalls *calls;
    // Never ready, so the coroutine always suspends and its handle always reaches the list.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { calls->held.push_back(handle); }
    void await_resume() const noexcept {}
};

// The parameter is a pointer and not a reference to a local, so it stays usable in the coroutine's
// frame while the call is held.
QCoro::Task<QVariant> heldWishAnswer(HeldWishCalls *calls)
{
    co_await HoldWishCall{calls};
    // Reached only after the resume. The exception ends the task, so whoever awaits the answer
    // gets an error instead of waiting forever.
    throw BackendError(ErrorDomain::functions, BackendCode::Unavailable, QStringLiteral("ended"));
}

// The models the pictures show, kept until the platform goes.
struct RenderedWishModels
{
    // Creating a new model through withWishModel replaces the one held here and makes earlier
    // pointers to it invalid.
    std::unique_ptr<AiWishViewModel> wish;
    std::unique_ptr<AiWishReviewViewModel> review;
};

// Makes a backend function return the same answer on every call, whatever its arguments. The
// handler keeps its own copy of the answer. Calling this again for the same function puts a new
// answer in place, which the result picture uses to change the status halfway.
void answerWith(TestPlatform &platform, const QString &function, const QVariant &answer)
{
    platform.functions->setHandler(function, LocalFunctions::PlainHandler([answer](const QVariantMap &, const CallContext &) {
                                       return answer;
                                   }));
}

// Midnight on Monday, 21 December 2026, in the local time zone of the process. The date is fixed
// and does not follow the test clock. As a double the value stays exact: about 1.8e12 milliseconds
// is far below 2^53.
double renderedNextMonday()
{
    return double(QDateTime(QDate(2026, 12, 21), QTime(0, 0)).toMSecsSinceEpoch());
}

// Builds an answer for aiStatus. The outer flag stays true in both cases, so the assistant itself
// counts as available and just the suggestion part is closed. A closed form carries the time of
// the next attempt, an open one does not.
QVariantMap renderedWish(bool available, const QVariantMap &followUp = {})
{
    // Both texts of renderedSuggestion are longer than 60 and shorter than 1500 characters, so
    // they fit these limits.
    QVariantMap wish{{QStringLiteral("available"), available},
                     {QStringLiteral("minChars"), 60},
                     {QStringLiteral("maxChars"), 1500},
                     {QStringLiteral("maxImages"), 2}};
    if (!available)
        wish.insert(QStringLiteral("nextAt"), renderedNextMonday());
    // An empty question leaves the key out entirely instead of sending an empty map.
    if (!followUp.isEmpty())
        wish.insert(QStringLiteral("followUp"), followUp);
    return {{QStringLiteral("available"), true}, {QStringLiteral("wish"), wish}};
}

// A screenshot-like picture: a card and a few lines on the app's light background.
QByteArray renderedScreenshot(const QColor &card)
{
    QImage image(390, 844, QImage::Format_RGB32);
    image.fill(QColor(0xF5, 0xF6, 0xFA));
    QPainter painter(&image);
    painter.fillRect(24, 300, 342, 180, card);
    // Four bars below the card, each 50 pixels lower and 30 narrower than the one before: tops at
    // 510, 560, 610 and 660, widths 300, 270, 240 and 210.
    for (int line = 0; line < 4; ++line)
        painter.fillRect(24, 510 + line * 50, 300 - line * 30, 24, QColor(0xD8, 0xDB, 0xE6));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QString renderedSuggestion(const QString &language)
{
    return language == QLatin1String("de")
        ? QStringLiteral("Auf der Ladekarte fehlt ein Filter nach Steckertyp. Mit meinem E-Roller suche ich jedes Mal "
                         "Säulen mit Schuko-Steckdose und muss jede einzeln öffnen.")
        : QStringLiteral("The charging map lacks a filter by plug type. With my e-scooter I look for stations with a "
                         "household socket every time and have to open each one.");
}

// The screen's model after its first status read, then `drive` on it.
QVariantMap withWishModel(RenderContext &context, const QVariantMap &status, const std::function<void(AiWishViewModel &)> &drive = {})
{
    // Has to precede the refresh below, which asks for this status.
    answerWith(context.platform, QStringLiteral("aiStatus"), status);
    auto &models = Platform::current().shared<RenderedWishModels>();
    models.wish = std::make_unique<AiWishViewModel>();
    // Awaited so that the limits from the status are known before the picture's steps add images
    // or submit.
    awaitFixture(models.wish->refresh());
    if (drive)
        drive(*models.wish);
    return {{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject *>(models.wish.get()))}};
}

// Before the first status: the progress bar over the waiting form with the default limits.
const ScreenRegistration wishWaiting({
    QStringLiteral("assistant-wish-waiting"),
    wishView,
    [](RenderContext &context) {
        // Fetched before anything else here, to keep the order of destruction described at
        // HeldWishCalls.
        HeldWishCalls *calls = &Platform::current().shared<HeldWishCalls>();
        context.platform.functions->setHandler(QStringLiteral("aiStatus"), LocalFunctions::Handler([calls](QVariantMap, CallContext) {
                                                   return heldWishAnswer(calls);
                                               }));
        // No model is handed over. withWishModel would await the status, and that call cannot
        // finish while it is held.
        return QVariantMap();
    },
    QSize(390, 900),
});

// The open form with a suggestion written and one of two screenshots picked.
const ScreenRegistration wishOpen({
    QStringLiteral("assistant-wish-open"),
    wishView,
    [](RenderContext &context) {
        QVariantMap properties = withWishModel(context, renderedWish(true), [](AiWishViewModel &vm) {
            vm.addImages({renderedScreenshot(QColor(0x58, 0x46, 0xE0))});
        });
        // The written text is a property of the screen and not part of the model, so it is added
        // to the map afterwards.
        properties.insert(QStringLiteral("text"), renderedSuggestion(context.language));
        return properties;
    },
    QSize(390, 1000),
});

// This week's suggestion is sent: the notice names the next attempt and the form is closed.
const ScreenRegistration wishClosed({
    QStringLiteral("assistant-wish-closed"),
    wishView,
    [](RenderContext &context) { return withWishModel(context, renderedWish(false)); },
    QSize(390, 900),
});

// The server asked back: the question card with its round over the answer editor, and the error
// of a failed answer.
const ScreenRegistration wishAnswering({
    QStringLiteral("assistant-wish-answer"),
    wishView,
    [](RenderContext &context) {
        const bool german = context.language == QLatin1String("de");
        const QVariantMap question{
            {QStringLiteral("question"), german ? QStringLiteral("Danke! Kannst du genauer beschreiben, wo in der App das ist und was dort passieren soll?")
                                                : QStringLiteral("Thanks! Can you describe in more detail where in the app this is and what should happen there?")},
            {QStringLiteral("round"), 0},
            {QStringLiteral("maxMessages"), 3}};
        // Closed and with a question at once: the status then holds both the next attempt's time
        // and the follow-up.
        QVariantMap properties = withWishModel(context, renderedWish(false, question), [german](AiWishViewModel &vm) {
            // The error is set directly on the model; no answer is sent and no call fails.
            vm.setErrorText(german ? QStringLiteral("Bitte einen Moment warten.") : QStringLiteral("Please wait a moment."));
        });
        properties.insert(QStringLiteral("text"), german ? QStringLiteral("Im Tab Garage unter Ladekarte.")
                                                         : QStringLiteral("In the garage tab, on the charging map."));
        return properties;
    },
    QSize(390, 700),
});

// The final answer: the server keeps the suggestion for a personal review.
const ScreenRegistration wishResult({
    QStringLiteral("assistant-wish-result"),
    wishView,
    [](RenderContext &context) {
        const bool german = context.language == QLatin1String("de");
        const QVariantMap answer{{QStringLiteral("pending"), true},
                                 {QStringLiteral("reply"), german ? QStringLiteral("Dein Vorschlag ist angekommen und wartet jetzt auf die Prüfung durch unser Moderationsteam.")
                                                                  : QStringLiteral("Your suggestion has arrived and is now waiting for our moderation team's review.")},
                                 {QStringLiteral("nextAt"), renderedNextMonday()}};
        // Installed before the model's steps run, because submit is awaited within them.
        answerWith(context.platform, QStringLiteral("aiWishSubmit"), answer);
        return withWishModel(context, renderedWish(true), [&context](AiWishViewModel &vm) {
            // The first status left the form open so that the suggestion can be sent. From here on
            // the status is closed, so a read after the submit agrees with the final answer.
            answerWith(context.platform, QStringLiteral("aiStatus"), renderedWish(false));
            awaitFixture(vm.submit(renderedSuggestion(context.language)));
        });
    },
    QSize(390, 600),
});

// One entry of the review list, with the keys the list answer uses. The images are given only as a
// count, so no picture data is needed.
QVariantMap renderedItem(const QString &id, const QString &user, const QString &category, int score, const QString &summary,
                         const QString &text, int imageCount)
{
    return {{QStringLiteral("id"), id},       {QStringLiteral("category"), category}, {QStringLiteral("score"), score},
            {QStringLiteral("summary"), summary}, {QStringLiteral("text"), text},     {QStringLiteral("imageCount"), imageCount},
            {QStringLiteral("user"), user}};
}

// Unlike withWishModel this awaits no read. The list's answer is installed before the model
// exists, so it is there whenever the list is first asked for.
QVariantMap withReviewModel(RenderContext &context, const QVariantList &items)
{
    answerWith(context.platform, QStringLiteral("aiWishReviewList"), QVariantMap{{QStringLiteral("items"), items}});
    auto &models = Platform::current().shared<RenderedWishModels>();
    models.review = std::make_unique<AiWishReviewViewModel>();
    return {{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject *>(models.review.get()))}};
}

// The open suggestions: one with screenshots, a report of something broken, a short question.
const ScreenRegistration wishReview({
    QStringLiteral("assistant-wish-review"),
    reviewView,
    [](RenderContext &context) {
        // These texts are fixed and do not follow the context's language. The third user name
        // contains markup, so the picture shows whether names are drawn as plain text.
        return withReviewModel(
            context,
            {renderedItem(QStringLiteral("w1"), QStringLiteral("mara_rides"), QStringLiteral("IDEA"), 6,
                          QStringLiteral("Auf der Ladekarte fehlt ein Filter nach Steckertyp."),
                          QStringLiteral("Auf der Ladekarte fehlt ein Filter nach Steckertyp. Mit meinem E-Roller suche ich jedes Mal "
                                         "Säulen mit Schuko-Steckdose und muss jede einzeln öffnen.\n\n– Wo genau?\nIm Tab Garage."),
                          2),
             renderedItem(QStringLiteral("w2"), QStringLiteral("ben"), QStringLiteral("BUG"), 3,
                          QStringLiteral("The app freezes when I upload a long video."),
                          QStringLiteral("The app freezes when I upload a long video. It happens on mobile data only."), 0),
             renderedItem(QStringLiteral("w3"), QStringLiteral("<b>carla</b>"), QStringLiteral("QUESTION"), 2,
                          QStringLiteral("Kann ich Fahrten exportieren?"), QStringLiteral("Kann ich Fahrten exportieren?"), 0)});
    },
    QSize(390, 1100),
});

// Nothing waits for a review.
const ScreenRegistration wishReviewEmpty({
    QStringLiteral("assistant-wish-review-empty"),
    reviewView,
    [](RenderContext &context) { return withReviewModel(context, {}); },
    QSize(390, 400),
});

} // namespace SCREENS_FILE
} // namespace
