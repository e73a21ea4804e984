// The lenient readers of backend dictionaries, over every value a stored document can hold.

#include "DictionaryReaders.h"
#include "FuzzInput.h"
#include "backend/database/DocumentCodec.h"

namespace {

// Decodes the input as a stored document and runs the dictionary readers on each key, then on
// those of nested maps; input that does not decode is skipped.
void readEveryKey(const QVariantMap &dictionary, int depth)
{
    featureIdentity(dictionary);
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        str(dictionary, it.key());
        const qint64 number = int64(dictionary, it.key());
        const std::optional<qint64> optional = optInt64(dictionary, it.key());
        // Where optInt64 finds no number, int64 has to answer 0.
        FUZZ_EXPECT(number == optional.value_or(0));
        FUZZ_EXPECT(optInt(dictionary, it.key()) == optional);
        // Depth starts at 0, so at most nine levels are read.
        if (depth < 8 && it.value().typeId() == QMetaType::QVariantMap)
            readEveryKey(it.value().toMap(), depth + 1);
    }
}

} // namespace

QUILLMERE_FUZZ_TARGET(dictionary_readers)
{
    if (const std::optional<QVariantMap> fields = DocumentCodec::decode(fuzzBytes(data, size)))
        readEveryKey(*fields, 0);
    return 0;
}
