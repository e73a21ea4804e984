/*
 * Takes one link card from its link to a preview. Setting a new link drops the old preview; load
 * then shows a stored answer or asks the backend, and stores what comes back. A new link does not
 * start a lookup by itself, so start or load has to be called after setUrl.
 */
#include "LinkPreviewLoader.h"

#include "Platform.h"
#include "backend/Functions.h"
#include "device/UrlOpener.h"
#include "text/WebAddress.h"

namespace {

QVariantMap requestFor(const QString &key)
{
    return {{QStringLiteral("url"), key}};
}

} // namespace

LinkPreviewLoader::LinkPreviewLoader(QObject *parent) : QObject(parent) {}

void LinkPreviewLoader::setUrl(const QUrl &url)
{
    if (url == m_url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
    setPreview(std::nullopt);
}

QString LinkPreviewLoader::titleLine() const
{
    if (m_preview && !m_preview->title.isEmpty())
        return m_preview->title;
    return m_url.toString();
}

void LinkPreviewLoader::setPreview(std::optional<LinkPreview> preview)
{
    if (preview == m_preview)
        return;
    m_preview = std::move(preview);
    Q_EMIT previewChanged();
}

QCoro::Task<> LinkPreviewLoader::load()
{
    return run(QPointer<LinkPreviewLoader>(this), m_url);
}

void LinkPreviewLoader::start()
{
    load();
}

// Static, with the loader held in a QPointer and the link copied by value, because the card can be
// destroyed or given another link while the call is suspended. After the co_await no member may be
// touched without testing `self` first.
QCoro::Task<> LinkPreviewLoader::run(QPointer<LinkPreviewLoader> self, QUrl url)
{
    if (url.isEmpty())
        co_return;
    const QString key = url.toString(QUrl::FullyEncoded);
    if (const std::optional<LinkPreview> stored = Platform::current().shared<LinkPreviewCache>().find(key)) {
        self->setPreview(stored);
        co_return;
    }
    std::optional<LinkPreview> preview;
    try {
        const QVariant answer =
            co_await Platform::current().backend().functions->call(QStringLiteral("getLinkPreview"), requestFor(key), timeoutMs);
        preview = LinkPreview::fromAnswer(answer);
    } catch (...) {
        co_return;
    }
    if (!preview)
        co_return;
    // The answer is kept even when the card has gone or shows another link meanwhile.
    Platform::current().shared<LinkPreviewCache>().store(key, *preview);
    if (self && self->m_url == url)
        self->setPreview(preview);
}

void LinkPreviewLoader::open() const
{
    if (webAddress(m_url.toString()))
        Platform::current().urlOpener().open(m_url);
}

#include "moc_LinkPreviewLoader.cpp"
