// Shared web links handed to the app from outside.

#include "FuzzInput.h"
#include "SharedLink.h"

#include <QUrl>

// Gives the input to the shared link reader as three URLs and checks the target it finds, if there
// is one.
QUILLMERE_FUZZ_TARGET(share_link)
{
    const QString text = fuzzText(data, size);
    const QString host = QStringLiteral("quillmere.example");
    // The third form makes a link to the expected host out of text that names none.
    for (const QUrl &url : {QUrl(text), QUrl(text, QUrl::StrictMode), QUrl(QStringLiteral("https://quillmere.example/") + text)}) {
        const std::optional<SharedLink> link = SharedLink::read(url, host);
        if (link && link->target) {
            FUZZ_EXPECT(!link->target->kind.isEmpty());
            FUZZ_EXPECT(!link->target->id.isEmpty());
            FUZZ_EXPECT(!link->target->id.contains(QLatin1Char('/')));
        }
    }
    return 0;
}
