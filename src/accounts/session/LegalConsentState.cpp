/*
 * Turns a loosely typed server answer into a consent state, field by field. A missing or mistyped
 * field falls back to an empty or false value and does not spoil the others.
 */
#include "LegalConsentState.h"

#include "text/DictionaryReaders.h"

namespace {

// Strict about the type: the number 1 or the text "true" reads as false.
bool flag(const QVariantMap &data, const QString &key)
{
    const QVariant value = data.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// Only http and https: the consent screen opens these addresses, and nothing else should open.
std::optional<QUrl> webAddress(const QVariantMap &data, const QString &key)
{
    const std::optional<QString> text = str(data, key);
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

LegalConsentState LegalConsentState::fromAnswer(const QVariant &answer)
{
    const QVariantMap data = answer.typeId() == QMetaType::QVariantMap ? answer.toMap() : QVariantMap();
    LegalConsentState state;
    state.currentVersion = str(data, QStringLiteral("currentVersion")).value_or(QString());
    state.required = flag(data, QStringLiteral("required"));
    state.emailUpdates = flag(data, QStringLiteral("emailUpdates"));
    state.termsURL = webAddress(data, QStringLiteral("termsUrl"));
    state.privacyURL = webAddress(data, QStringLiteral("privacyUrl"));
    return state;
}
