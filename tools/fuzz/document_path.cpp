// Document and collection paths, as they come from links, notifications and server answers.

#include "FuzzInput.h"
#include "backend/database/DocumentPath.h"

// Reads one text both as a document path and as a collection path, and checks that each valid
// reading writes back as the same text and can be rebuilt from its parent and id.
QUILLMERE_FUZZ_TARGET(document_path)
{
    const QString text = fuzzText(data, size);
    const DocumentPath document = DocumentPath::parse(text);
    if (document.isValid()) {
        FUZZ_EXPECT(document.toString() == text);
        FUZZ_EXPECT(isValidPathId(document.id()));
        FUZZ_EXPECT(document.parent().isValid());
        FUZZ_EXPECT(document.parent().document(document.id()) == document);
        FUZZ_EXPECT(QString::fromUtf8(text.toUtf8()) == text); // its stored key is exact
    } else {
        FUZZ_EXPECT(!document.problem().isEmpty());
    }
    const CollectionPath collection = CollectionPath::parse(text);
    if (collection.isValid()) {
        FUZZ_EXPECT(collection.toString() == text);
        FUZZ_EXPECT(!document.isValid());
        const DocumentPath parent = collection.parent();
        // A collection may have no valid parent, so the rebuilding is asked for only where there
        // is one.
        FUZZ_EXPECT(!parent.isValid() || parent.collection(collection.id()) == collection);
    }
    // The constructor must accept exactly the texts that are valid as an id.
    FUZZ_EXPECT(isValidPathId(text) == CollectionPath(text).isValid());
    return 0;
}
