/*
 * Reads the Google client identifier out of a property list and remembers whether the list was
 * there at all. fromFile streams the XML through clientIdFrom, which tracks the element depth to
 * look at top-level entries only; configured builds the same kind of result from a given
 * identifier.
 */
#include "BackendConfiguration.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

// The <string> that follows <key>CLIENT_ID</key> in the property list's top dictionary.
QString clientIdFrom(QFile &file)
{
    QXmlStreamReader xml(&file);
    int depth = 0;
    bool nextIsClientId = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        // <plist> is depth 1, its <dict> depth 2, the entries of that dictionary depth 3.
        if (depth != 3)
            continue;
        if (xml.name() == QLatin1String("key")) {
            nextIsClientId = xml.readElementText() == QLatin1String("CLIENT_ID");
            // readElementText has already consumed the closing tag, so the loop never sees its
            // EndElement. Without this step every later entry would be counted one level too deep
            // and skipped.
            --depth;
        } else if (nextIsClientId) {
            if (xml.name() == QLatin1String("string"))
                return xml.readElementText().trimmed();
            // A CLIENT_ID entry whose value is not a string counts as no identifier.
            return {};
        }
    }
    return {};
}

} // namespace

BackendConfiguration BackendConfiguration::fromFile(const QString &path)
{
    BackendConfiguration configuration;
    QFile file(path);
    if (path.isEmpty() || !file.exists())
        return configuration;
    configuration.m_configured = true;
    if (file.open(QIODevice::ReadOnly))
        configuration.m_googleClientId = clientIdFrom(file);
    return configuration;
}

BackendConfiguration BackendConfiguration::configured(QString googleClientId)
{
    BackendConfiguration configuration;
    configuration.m_configured = true;
    configuration.m_googleClientId = std::move(googleClientId);
    return configuration;
}
