/*
 * Answers link preview requests from the address text alone. The handler checks the caller first,
 * then the address, and takes the domain from the parsed URL rather than from the raw text.
 */
#include "LocalLinkPreview.h"

#include "backend/BackendError.h"
#include "backend/local/FunctionRefusal.h"
#include "backend/local/LocalFunctions.h"
#include "text/DictionaryReaders.h"
#include "text/WebAddress.h"

namespace LocalLinkPreview {

std::optional<QUrl> acceptedUrl(const QString &text)
{
    // Checked before parsing, so an overlong text never reaches the parser; 2048 UTF-16 units
    // still pass, 2049 do not.
    if (text.size() > maxUrlLength)
        return std::nullopt;
    return webAddress(text);
}

void registerHandler(LocalFunctions &functions)
{
    functions.setHandler(
        QStringLiteral("getLinkPreview"),
        LocalFunctions::PlainHandler([](const QVariantMap &request, const CallContext &context) -> QVariant {
            requireCaller(context);
            // A missing "url" becomes an empty text and takes the same path as a malformed one, so
            // both end in one refusal.
            const std::optional<QUrl> url = acceptedUrl(str(request, QStringLiteral("url")).value_or(QString()));
            if (!url)
                throw refuse(BackendCode::InvalidArgument, QStringLiteral("Keine gültige Web-Adresse."));
            return QVariantMap{{QStringLiteral("domain"), url->host()},
                               {QStringLiteral("title"), QString()},
                               {QStringLiteral("description"), QString()},
                               {QStringLiteral("imageUrl"), QString()}};
        }));
}

} // namespace LocalLinkPreview
