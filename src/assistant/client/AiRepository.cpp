#include "AiRepository.h"

#include "AiApiError.h"

#include "Platform.h"
#include "backend/BackendError.h"
#include "backend/Functions.h"
#include "text/DictionaryReaders.h"

#include <cmath>

namespace {

// A number of a failure's details: integers and doubles, never a flag or text.
std::optional<double> detailNumber(const QVariantMap &details, const QString &key)
{
    const QVariant value = details.value(key);
    const int type = value.typeId();
    if (type != QMetaType::Double && type != QMetaType::LongLong && type != QMetaType::Int
        && type != QMetaType::ULongLong && type != QMetaType::UInt)
        return std::nullopt;
    const double number = value.toDouble();
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

AiApiError assistantFailure(const BackendError &error)
{
    const QVariantMap &details = error.details();
    QString reason = str(details, QStringLiteral("reason")).value_or(QString());
    std::optional<double> resetAt = detailNumber(details, QStringLiteral("resetAt"));
    if (!resetAt)
        resetAt = detailNumber(details, QStringLiteral("nextAt"));
    return AiApiError(std::move(reason), error.message(), resetAt);
}

QVariantMap hintRequest(const QString &category, const QString &brand, const QString &model, const QString &text,
                        const QString &lang)
{
    return {{QStringLiteral("category"), category},
            {QStringLiteral("brand"), brand},
            {QStringLiteral("model"), model},
            {QStringLiteral("text"), text},
            {QStringLiteral("lang"), lang}};
}

} // namespace

AiRepository &AiRepository::shared()
{
    return Platform::current().shared<AiRepository>();
}

QCoro::Task<QVariantMap> AiRepository::call(QString name, QVariantMap request)
{
    // The client of the moment: a test or a restart may have installed another platform.
    Functions &functions = *Platform::current().backend().functions;
    QVariant answer;
    try {
        answer = co_await functions.call(std::move(name), std::move(request), callTimeoutMs);
    } catch (const BackendError &error) {
        if (error.domain() != ErrorDomain::functions)
            throw;
        throw assistantFailure(error);
    }
    co_return answer.typeId() == QMetaType::QVariantMap ? answer.toMap() : QVariantMap();
}

QCoro::Task<QString> AiRepository::problemHint(QString category, QString brand, QString model, QString text,
                                               QString lang) const
{
    const QVariantMap answer =
        co_await call(QStringLiteral("aiProblemHint"), hintRequest(category, brand, model, text, lang));
    co_return str(answer, QStringLiteral("answer")).value_or(QString());
}
