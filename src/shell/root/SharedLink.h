#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// What a shared web link delivered to the app asks for.
struct SharedLink
{
    // The content it names: the link's fourth and fifth path components, unchecked (the content
    // router decides whether kind and id are acceptable). None unless the path has exactly five.
    struct Target
    {
        QString kind;
        QString id;
    };
    std::optional<Target> target;

    // Reads `url` as a share link of `shareHost`: none when the host differs (as exact text) or the
    // path does not begin with "/quillmere/share/"; such links are ignored. The scheme is not looked at.
    static std::optional<SharedLink> read(const QUrl &url, const QString &shareHost);
};
