#pragma once

#include "backend/BackendError.h"
#include "backend/local/LocalFunctions.h"
#include "core/Clock.h"
#include "testing/TestClock.h"
#include "testing/TestPlatform.h"

#include <QBuffer>
#include <QImage>
#include <QList>
#include <QVariantMap>

#include <memory>
#include <optional>

// A picture of `size` in one colour, encoded as `format` ("PNG", "JPEG").
inline QByteArray wishTestPicture(QSize size, const char *format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 80);
    return bytes;
}

// The assistant's suggestion functions as a test scripts them: "aiStatus" answers `status`,
// "aiWishSubmit" the next of `answers` (or fails with `failure` when one is set),
// "aiWishReviewList" `items` and "aiWishReviewDecide" an empty answer (or `failure`). While `hold`
// is on, submissions and decisions wait for 1 s of the test clock before they answer.
struct WishServerDouble
{
    struct Script
    {
        QVariantMap status;
        QList<QVariantMap> answers;
        QVariantList items;
        std::optional<BackendError> failure;
        std::optional<BackendError> statusFailure;
        bool hold = false;
    };

    std::shared_ptr<Script> script = std::make_shared<Script>();

    void install(TestPlatform &platform)
    {
        auto s = script;
        Clock *clock = platform.clock;
        platform.functions->setHandler(QStringLiteral("aiStatus"),
                                       LocalFunctions::PlainHandler([s](const QVariantMap &, const CallContext &) -> QVariant {
                                           if (s->statusFailure)
                                               throw *s->statusFailure;
                                           return s->status;
                                       }));
        platform.functions->setHandler(QStringLiteral("aiWishReviewList"),
                                       LocalFunctions::PlainHandler([s](const QVariantMap &, const CallContext &) -> QVariant {
                                           if (s->failure)
                                               throw *s->failure;
                                           return QVariantMap{{QStringLiteral("items"), s->items}};
                                       }));
        platform.functions->setHandler(QStringLiteral("aiWishSubmit"), LocalFunctions::Handler([s, clock](QVariantMap, CallContext) {
                                           return answerSubmission(s, clock);
                                       }));
        platform.functions->setHandler(QStringLiteral("aiWishReviewDecide"), LocalFunctions::Handler([s, clock](QVariantMap, CallContext) {
                                           return answerDecision(s, clock);
                                       }));
    }

private:
    static QCoro::Task<QVariant> answerSubmission(std::shared_ptr<Script> s, Clock *clock)
    {
        if (s->hold)
            co_await clock->sleep(1000);
        if (s->failure)
            throw *s->failure;
        co_return s->answers.isEmpty() ? QVariantMap() : s->answers.takeFirst();
    }

    static QCoro::Task<QVariant> answerDecision(std::shared_ptr<Script> s, Clock *clock)
    {
        if (s->hold)
            co_await clock->sleep(1000);
        if (s->failure)
            throw *s->failure;
        co_return QVariantMap();
    }
};
