// The stored form of documents, as read back from the document store.

#include "FuzzInput.h"
#include "backend/database/DocumentCodec.h"
#include "backend/database/DocumentRecordReader.h"
#include "backend/database/DocumentValues.h"

QUILLMERE_FUZZ_TARGET(document_codec)
{
    const QByteArray record = fuzzBytes(data, size);
    const std::optional<QVariantMap> fields = DocumentCodec::decode(record);
    // Whatever the one-pass reader accepts, the full JSON parser reads the same, to the bit.
    if (const std::optional<QVariantMap> quick = DocumentRecordReader::read(record)) {
        const std::optional<QVariantMap> general = DocumentCodec::decodeGeneral(record);
        FUZZ_EXPECT(general.has_value());
        FUZZ_EXPECT(DocumentValues::identical(*quick, *general));
        FUZZ_EXPECT(DocumentCodec::encode(*quick) == DocumentCodec::encode(*general));
    }
    if (!fields) {
        // What is still read of a record that does not read whole is written back as one that does.
        if (const std::optional<DocumentCodec::Salvage> salvaged = DocumentCodec::salvage(record)) {
            const std::optional<QVariantMap> again = DocumentCodec::decode(DocumentCodec::encode(salvaged->fields));
            FUZZ_EXPECT(again.has_value());
            FUZZ_EXPECT(DocumentValues::identical(*again, salvaged->fields));
        }
        return 0;
    }
    // What was read is written back as a record that reads as the same fields.
    const std::optional<QVariantMap> again = DocumentCodec::decode(DocumentCodec::encode(*fields));
    FUZZ_EXPECT(again.has_value());
    FUZZ_EXPECT(DocumentValues::identical(*again, *fields));
    return 0;
}
