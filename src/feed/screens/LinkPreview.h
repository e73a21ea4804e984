#pragma once

#include <QHash>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

// What the server found about one web page.
struct LinkPreview
{
    QString domain;
    QString title;
    QString description;
    // Only a web address (see WebAddress.h); anything else reads as none.
    std::optional<QUrl> imageUrl;

    // Reads a "getLinkPreview" answer leniently: a missing or non-text value is the empty text.
    // None when the answer is no dictionary.
    static std::optional<LinkPreview> fromAnswer(const QVariant &answer);

    bool operator==(const LinkPreview &) const = default;
};

// The process-wide store of answered previews, keyed by the link's full text. Only answers are
// kept, never failures, so a link whose lookup failed is asked for again next time. It has no bound:
// a session meets few distinct links. Platform::current().shared<LinkPreviewCache>().
class LinkPreviewCache
{
public:
    std::optional<LinkPreview> find(const QString &key) const;
    void store(const QString &key, const LinkPreview &preview) { m_previews.insert(key, preview); }
    qsizetype size() const { return m_previews.size(); }

private:
    QHash<QString, LinkPreview> m_previews;
};
