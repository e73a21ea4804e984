#pragma once

#include "LinkPreview.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <optional>

// The state of one link card: the link found in a post's text and, once the server has answered,
// the page's details. The card shows the host of the link it opens in every state, so a preview
// cannot pose as another site; the server's title and description fill in when they come. Main
// thread only.
class LinkPreviewLoader : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The link the card opens; an empty address loads nothing.
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    // The host of `url`; empty when it has none.
    Q_PROPERTY(QString domainLine READ domainLine NOTIFY urlChanged)
    // The page's title, or the link's full text while there is none.
    Q_PROPERTY(QString titleLine READ titleLine NOTIFY previewChanged)
    // The page's description; empty while there is none.
    Q_PROPERTY(QString descriptionLine READ descriptionLine NOTIFY previewChanged)
    // The page's picture; empty while there is none.
    Q_PROPERTY(QUrl imageUrl READ imageUrl NOTIFY previewChanged)
    // An answer of the server is shown.
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY previewChanged)

public:
    // A preview is worth little after this long; the card keeps its plain look then.
    static constexpr qint64 timeoutMs = 15'000;

    explicit LinkPreviewLoader(QObject *parent = nullptr);

    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url);
    QString domainLine() const { return m_url.host(); }
    QString titleLine() const;
    QString descriptionLine() const { return m_preview ? m_preview->description : QString(); }
    QUrl imageUrl() const { return m_preview ? m_preview->imageUrl.value_or(QUrl()) : QUrl(); }
    bool hasPreview() const { return m_preview.has_value(); }
    const std::optional<LinkPreview> &preview() const { return m_preview; }

    // Shows the stored answer for the link, or asks the server once; never fails (a failure leaves
    // the plain card and is not stored, so the next load asks again).
    QCoro::Task<> load();
    // Starts load(); called by the card when it comes on screen.
    Q_INVOKABLE void start();
    // Hands the link, as found in the text, to the system.
    Q_INVOKABLE void open() const;

Q_SIGNALS:
    void urlChanged();
    void previewChanged();

private:
    static QCoro::Task<> run(QPointer<LinkPreviewLoader> self, QUrl url);
    void setPreview(std::optional<LinkPreview> preview);

    QUrl m_url;
    std::optional<LinkPreview> m_preview;
};
