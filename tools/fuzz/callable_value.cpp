// Values that server functions take and answer, from JSON and from stored documents.

#include "FuzzInput.h"
#include "backend/BackendError.h"
#include "backend/database/DocumentCodec.h"
#include "backend/database/DocumentValues.h"
#include "backend/local/CallableValue.h"

#include <QJsonDocument>

namespace {

void convertCallableValue(const QVariant &value)
{
    try {
        const QVariant callable = toCallableValue(value);
        // A value already in callable form stays as it is.
        FUZZ_EXPECT(DocumentValues::identical(toCallableValue(callable), callable));
    } catch (const BackendError &error) {
        FUZZ_EXPECT(error.domain() == ErrorDomain::functions);
    }
}

} // namespace

QUILLMERE_FUZZ_TARGET(callable_value)
{
    const QByteArray bytes = fuzzBytes(data, size);
    convertCallableValue(QJsonDocument::fromJson(bytes).toVariant());
    if (const std::optional<QVariantMap> fields = DocumentCodec::decode(bytes))
        convertCallableValue(*fields);
    return 0;
}
