// The stored form of documents, as read back from the document store.

#include "FuzzInput.h"
#include "backend/database/DocumentCodec.h"
#include "backend/database/DocumentValues.h"

QUILLMERE_FUZZ_TARGET(document_codec)
{
    const std::optional<QVariantMap> fields = DocumentCodec::decode(fuzzBytes(data, size));
    if (!fields)
        return 0;
    // What was read is written back as a record that reads as the same fields.
    const std::optional<QVariantMap> again = DocumentCodec::decode(DocumentCodec::encode(*fields));
    FUZZ_EXPECT(again.has_value());
    FUZZ_EXPECT(DocumentValues::identical(*again, *fields));
    return 0;
}
