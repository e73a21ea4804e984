/*
 * Reads a server answer into a typed preview and looks up previews that were answered earlier.
 */
#include "LinkPreview.h"

#include "text/DictionaryReaders.h"
#include "text/WebAddress.h"

std::optional<LinkPreview> LinkPreview::fromAnswer(const QVariant &answer)
{
    if (answer.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = answer.toMap();
    LinkPreview preview;
    preview.domain = str(map, QStringLiteral("domain")).value_or(QString());
    preview.title = str(map, QStringLiteral("title")).value_or(QString());
    preview.description = str(map, QStringLiteral("description")).value_or(QString());
    // A missing picture reaches webAddress as empty text. An address it refuses leaves only
    // imageUrl unset; the rest of the preview is kept.
    preview.imageUrl = webAddress(str(map, QStringLiteral("imageUrl")).value_or(QString()));
    return preview;
}

std::optional<LinkPreview> LinkPreviewCache::find(const QString &key) const
{
    const auto found = m_previews.constFind(key);
    if (found == m_previews.cend())
        return std::nullopt;
    return *found;
}
