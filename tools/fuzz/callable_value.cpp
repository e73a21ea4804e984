// Values that server functions take and answer, from JSON and from stored documents.

#include "FuzzInput.h"
#include "backend/BackendError.h"
#include "backend/database/DocumentCodec.h"
#include "backend/database/DocumentValues.h"
#include "backend/local/CallableValue.h"

#include <QJsonDocument>

namespace {

void convert(const QVariant &value)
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    convert(QJsonDocument::fromJson(bytes).toVariant());
    if (const std::optional<QVariantMap> fields = DocumentCodec::decode(bytes))
        convert(*fields);
    return 0;
}
