#include "LocalWishFunctions.h"

#include "LocalWishStatus.h"
#include "LocalWishStore.h"
#include "WishAssessment.h"
#include "WishCalendar.h"
#include "localserver/ModeratorRole.h"

#include "backend/DocumentDatabase.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "backend/local/RuledDocumentDatabase.h"
#include "core/Clock.h"
#include "text/DictionaryReaders.h"
#include "text/Graphemes.h"

#include <QBuffer>
#include <QImageReader>

#include <memory>

namespace {

struct WishServer
{
    DocumentDatabase *database = nullptr;
    Clock *clock = nullptr;
};

using WishServerPtr = std::shared_ptr<const WishServer>;

constexpr qsizetype maxScreenshotBytes = 1'400'000;
constexpr int maxScreenshotSide = 1280;
constexpr int reviewPageSize = 100;

const QString followUpState = QStringLiteral("FOLLOW_UP");
const QString pendingState = QStringLiteral("PENDING");

BackendError wishRefusal(BackendCode code, const QString &message, const QString &reason, qint64 nextAtMs = 0)
{
    QVariantMap details{{QStringLiteral("reason"), reason}};
    if (nextAtMs > 0)
        details.insert(QStringLiteral("nextAt"), double(nextAtMs));
    return BackendError(ErrorDomain::functions, code, message, details);
}

BackendError weekUsed(qint64 nowMs)
{
    return wishRefusal(BackendCode::ResourceExhausted, QStringLiteral("Diese Woche hast du deinen Versuch schon genutzt."),
                       QStringLiteral("WEEK_USED"), WishCalendar::nextWeekStartMs(nowMs));
}

BackendError tooShort()
{
    return wishRefusal(BackendCode::InvalidArgument, QStringLiteral("Bitte beschreibe es etwas genauer."),
                       QStringLiteral("TOO_SHORT"));
}

// A screenshot as the app sends it: base64 of a picture of at most 1,400,000 bytes and 1280 pixels
// on its longer side. It is decoded to be sure it is one, and then forgotten.
bool isReadableScreenshot(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() > maxScreenshotBytes)
        return false;
    QBuffer buffer;
    buffer.setData(decoded.decoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    return size.isValid() && size.width() <= maxScreenshotSide && size.height() <= maxScreenshotSide
        && !reader.read().isNull();
}

// The number of screenshots of the request, each checked; refuses a list that is no list of
// readable pictures.
int screenshotCount(const QVariantMap &request)
{
    const QVariant images = request.value(QStringLiteral("images"));
    if (!images.isValid() || images.isNull())
        return 0;
    if (images.typeId() != QMetaType::QVariantList)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"images\" muss eine Liste sein."));
    const QVariantList list = images.toList();
    for (const QVariant &image : list) {
        if (!isReadableScreenshot(image))
            throw refuse(BackendCode::InvalidArgument, QStringLiteral("Ein Bild konnte nicht gelesen werden."));
    }
    return int(list.size());
}

QStringList wishTexts(const QVariantMap &wish, const QString &key)
{
    const QVariant value = wish.value(key);
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList ? value.toStringList()
                                                                                                  : QStringList();
}

// Characters of the suggestion and of every answer to a follow-up question.
int detailOf(const QString &text, const QStringList &answers)
{
    int detail = Graphemes::count(text);
    for (const QString &answer : answers)
        detail += Graphemes::count(answer);
    return detail;
}

// The next question, or the suggestion closed for review with its assessment.
void assess(QVariantMap &wish)
{
    const QString text = str(wish, QStringLiteral("text")).value_or(QString());
    const QStringList answers = wishTexts(wish, QStringLiteral("answers"));
    QStringList questions = wishTexts(wish, QStringLiteral("questions"));
    const int detail = detailOf(text, answers);
    const bool german = wish.value(QStringLiteral("german")).toBool();
    if (WishAssessment::asksBack(detail, int(questions.size()))) {
        const QString question = WishAssessment::followUpQuestion(int(questions.size()), german);
        wish.insert(QStringLiteral("round"), questions.size());
        questions.append(question);
        wish.insert(QStringLiteral("questions"), questions);
        wish.insert(QStringLiteral("followUp"), question);
        wish.insert(QStringLiteral("state"), followUpState);
        return;
    }
    wish.insert(QStringLiteral("followUp"), QString());
    wish.insert(QStringLiteral("state"), pendingState);
    wish.insert(QStringLiteral("category"), WishAssessment::category(text + QLatin1Char('\n') + answers.join(QLatin1Char('\n'))));
    wish.insert(QStringLiteral("score"), WishAssessment::detailScore(detail, int(int64(wish, QStringLiteral("imageCount")))));
    wish.insert(QStringLiteral("summary"), WishAssessment::summary(text));
}

QVariant submitAnswer(const QVariantMap &wish, qint64 nowMs)
{
    const bool asking = str(wish, QStringLiteral("state")) == followUpState;
    const bool german = wish.value(QStringLiteral("german")).toBool();
    return QVariantMap{{QStringLiteral("reply"), asking ? QString() : WishAssessment::finalReply(german)},
                       {QStringLiteral("nextAt"), double(WishCalendar::nextWeekStartMs(nowMs))},
                       {QStringLiteral("pending"), !asking},
                       {QStringLiteral("followUp"), asking ? str(wish, QStringLiteral("followUp")).value_or(QString()) : QString()},
                       {QStringLiteral("round"), asking ? int64(wish, QStringLiteral("round")) : 0},
                       {QStringLiteral("maxMessages"), WishAssessment::maxFollowUps}};
}

QVariantMap newWish(const QString &uid, const QString &username, const QString &text, int images, qint64 nowMs)
{
    return {{QStringLiteral("uid"), uid},
            {QStringLiteral("username"), username},
            {QStringLiteral("week"), WishCalendar::weekKey(nowMs)},
            {QStringLiteral("german"), WishAssessment::looksGerman(text)},
            {QStringLiteral("text"), text},
            {QStringLiteral("questions"), QVariantList()},
            {QStringLiteral("answers"), QVariantList()},
            {QStringLiteral("imageCount"), images},
            {QStringLiteral("createdAtMs"), nowMs},
            {QStringLiteral("nextAtMs"), WishCalendar::nextWeekStartMs(nowMs)}};
}

// Deletes the suggestions whose text is older than the 90 days it may be kept.
QCoro::Task<> purgeExpiredWishes(WishServerPtr server, qint64 nowMs)
{
    const Query expired = Query(CollectionPath(LocalWishStore::collection))
                              .where(QStringLiteral("createdAtMs"), Query::Op::Less, nowMs - LocalWishStore::keepTextMs)
                              .limit(reviewPageSize);
    const QuerySnapshot old = co_await server->database->getDocuments(expired);
    if (old.documents.isEmpty())
        co_return;
    WriteBatch batch;
    for (const DocumentSnapshot &wish : old.documents)
        batch.deleteDocument(wish.path);
    co_await server->database->commit(std::move(batch));
}

QCoro::Task<QVariant> startWish(WishServerPtr server, QString uid, QString text, int images, qint64 nowMs)
{
    const DocumentPath path = LocalWishStore::wishPath(uid, nowMs);
    const DocumentSnapshot existing = co_await server->database->getDocument(path);
    if (existing.exists)
        throw weekUsed(nowMs);
    const int length = Graphemes::count(text);
    if (length < LocalWish::minChars)
        throw tooShort();
    if (length > LocalWish::maxChars)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Der Text ist zu lang."));
    if (images > LocalWish::maxImages)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Zu viele Screenshots."));

    const DocumentSnapshot user = co_await server->database->getDocument(DocumentPath(QStringLiteral("users"), uid));
    const QString username = str(user.data, QStringLiteral("username")).value_or(QString());
    QVariantMap wish = newWish(uid, username.isEmpty() ? uid : username, text, images, nowMs);
    assess(wish);
    try {
        // Creating the document claims the week: a second suggestion sent at the same moment fails.
        co_await server->database->commit(WriteBatch().create(path, wish));
    } catch (const BackendError &error) {
        if (error.code() == int(BackendCode::AlreadyExists))
            throw weekUsed(nowMs);
        throw;
    }
    co_await purgeExpiredWishes(server, nowMs);
    co_return submitAnswer(wish, nowMs);
}

QCoro::Task<QVariant> answerFollowUp(WishServerPtr server, QString uid, QString text, int images, qint64 nowMs)
{
    const DocumentPath path = LocalWishStore::wishPath(uid, nowMs);
    const DocumentSnapshot existing = co_await server->database->getDocument(path);
    QVariantMap wish = existing.data;
    if (!existing.exists || str(wish, QStringLiteral("state")) != followUpState)
        throw refuse(BackendCode::FailedPrecondition, QStringLiteral("Zu deinem Vorschlag ist keine Rückfrage offen."));
    if (text.isEmpty())
        throw tooShort();
    if (Graphemes::count(text) > LocalWish::maxChars)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Der Text ist zu lang."));
    const int imageCount = int(int64(wish, QStringLiteral("imageCount"))) + images;
    if (imageCount > LocalWish::maxImages)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("Zu viele Screenshots."));

    QStringList answers = wishTexts(wish, QStringLiteral("answers"));
    answers.append(text);
    wish.insert(QStringLiteral("answers"), answers);
    wish.insert(QStringLiteral("imageCount"), imageCount);
    assess(wish);
    // Read and write follow each other without a pause on this backend, so two answers to the same
    // question cannot both land.
    co_await server->database->set(path, wish);
    co_return submitAnswer(wish, nowMs);
}

QCoro::Task<QVariant> submitWish(WishServerPtr server, QVariantMap request, CallContext context)
{
    const QString uid = requireCaller(context);
    const qint64 now = server->clock->nowMs();
    const QString text = str(request, QStringLiteral("text")).value_or(QString()).trimmed();
    const QVariant followUp = request.value(QStringLiteral("followUp"));
    const int images = screenshotCount(request);
    if (followUp.typeId() == QMetaType::Bool && followUp.toBool())
        co_return co_await answerFollowUp(server, uid, text, images, now);
    co_return co_await startWish(server, uid, text, images, now);
}

// What a moderator reads: the suggestion, then each follow-up question with the rider's answer.
QString reviewText(const QVariantMap &wish)
{
    QString text = str(wish, QStringLiteral("text")).value_or(QString());
    const QStringList questions = wishTexts(wish, QStringLiteral("questions"));
    const QStringList answers = wishTexts(wish, QStringLiteral("answers"));
    for (qsizetype i = 0; i < answers.size(); ++i) {
        if (i < questions.size())
            text += QStringLiteral("\n\n– ") + questions.at(i);
        text += QStringLiteral("\n") + answers.at(i);
    }
    return text;
}

QVariantMap reviewItem(const DocumentSnapshot &wish)
{
    return {{QStringLiteral("id"), wish.id},
            {QStringLiteral("category"), str(wish.data, QStringLiteral("category")).value_or(QString())},
            {QStringLiteral("score"), int64(wish.data, QStringLiteral("score"))},
            {QStringLiteral("summary"), str(wish.data, QStringLiteral("summary")).value_or(QString())},
            {QStringLiteral("text"), reviewText(wish.data)},
            {QStringLiteral("imageCount"), int64(wish.data, QStringLiteral("imageCount"))},
            {QStringLiteral("user"), str(wish.data, QStringLiteral("username")).value_or(QString())}};
}

QVariant reviewListAnswer(const QVariantList &items)
{
    return QVariantMap{{QStringLiteral("items"), items}};
}

QCoro::Task<QVariant> listForReview(WishServerPtr server, QVariantMap, CallContext context)
{
    co_await requireModerator(server->database, context);
    co_await purgeExpiredWishes(server, server->clock->nowMs());
    const Query waiting = Query(CollectionPath(LocalWishStore::collection))
                              .where(QStringLiteral("state"), Query::Op::Equal, pendingState)
                              .orderBy(QStringLiteral("createdAtMs"))
                              .limit(reviewPageSize);
    const QuerySnapshot wishes = co_await server->database->getDocuments(waiting);
    QVariantList items;
    for (const DocumentSnapshot &wish : wishes.documents)
        items.append(reviewItem(wish));
    co_return reviewListAnswer(items);
}

QVariantMap decision(bool approve, const QString &moderator, qint64 nowMs)
{
    return {{QStringLiteral("state"), approve ? QStringLiteral("APPROVED") : QStringLiteral("REJECTED")},
            {QStringLiteral("decidedBy"), moderator},
            {QStringLiteral("decidedAtMs"), nowMs}};
}

QVariant decidedAnswer()
{
    return QVariantMap{{QStringLiteral("ok"), true}};
}

QCoro::Task<QVariant> decideReview(WishServerPtr server, QVariantMap request, CallContext context)
{
    co_await requireModerator(server->database, context);
    const QString id = str(request, QStringLiteral("id")).value_or(QString());
    const QVariant approve = request.value(QStringLiteral("approve"));
    if (!isValidPathId(id) || approve.typeId() != QMetaType::Bool)
        throw refuse(BackendCode::InvalidArgument, QStringLiteral("\"id\" und \"approve\" werden gebraucht."));
    const DocumentPath path = CollectionPath(LocalWishStore::collection).document(id);
    const DocumentSnapshot wish = co_await server->database->getDocument(path);
    if (!wish.exists)
        throw refuse(BackendCode::NotFound, QStringLiteral("Diesen Vorschlag gibt es nicht mehr."));
    if (str(wish.data, QStringLiteral("state")) != pendingState)
        throw refuse(BackendCode::FailedPrecondition, QStringLiteral("Über diesen Vorschlag wurde schon entschieden."));
    // Read and update follow each other without a pause on this backend: the first decision holds.
    co_await server->database->update(path, decision(approve.toBool(), context.uid, server->clock->nowMs()));
    co_return decidedAnswer();
}

QCoro::Task<> refuseWishAccess(QString collection)
{
    if (collection == LocalWishStore::collection)
        throw RuledDocumentDatabase::refused(QStringLiteral("Die Vorschläge liest und schreibt nur der Server."));
    co_return;
}

template<typename F>
LocalFunctions::Handler wishHandler(WishServerPtr server, F handler)
{
    return [server, handler](QVariantMap request, CallContext context) {
        return handler(server, std::move(request), std::move(context));
    };
}

} // namespace

void registerLocalWishFunctions(LocalFunctions &functions, DocumentDatabase &database, Clock &clock)
{
    auto server = std::make_shared<WishServer>();
    server->database = &database;
    server->clock = &clock;
    functions.setHandler(QStringLiteral("aiWishSubmit"), wishHandler(server, submitWish));
    functions.setHandler(QStringLiteral("aiWishReviewList"), wishHandler(server, listForReview));
    functions.setHandler(QStringLiteral("aiWishReviewDecide"), wishHandler(server, decideReview));
}

void registerLocalWishRules(RuledDocumentDatabase &rules)
{
    rules.addRule([](WriteBatch::Write write, QString) { return refuseWishAccess(write.path.parent().toString()); });
    rules.addReadRule([](RuledDocumentDatabase::Read read, QString) {
        return refuseWishAccess(read.document ? read.document->parent().toString() : read.query->collection().toString());
    });
}
