#pragma once

#include "LinkedContent.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <qcorotask.h>

#include <optional>

// Carries a request to show one piece of shared content (a short video, a post, a rider's profile
// or a chat with a rider) from a shared web link or a notification tap to the feed screen. Every
// accepted link raises `request`; the root view then selects the feed tab and the feed screen opens
// `kind` and `id`. Process-wide: ContentLinkRouter::shared(); main thread only.
class ContentLinkRouter : public QObject
{
    Q_OBJECT
    // How many links were accepted since the process started; 0 before the first.
    Q_PROPERTY(int request READ request NOTIFY requestChanged)
    // Kind of the last accepted link ("video", "post", "profile" or "chat"); empty before the first.
    // Written before `request` changes, so it always belongs to the current request.
    Q_PROPERTY(QString kind READ kind NOTIFY requestChanged)
    // Identifier of the last accepted link; empty before the first.
    Q_PROPERTY(QString id READ id NOTIFY requestChanged)

public:
    // Ids longer than this are refused: no document or account id comes close.
    static constexpr int maximumIdLength = 160;

    ContentLinkRouter() = default;

    static ContentLinkRouter &shared();

    // Exactly "video", "post", "profile" or "chat"; case counts.
    static bool isKnownKind(const QString &kind);
    // 1 to 160 characters, each an ASCII letter, an ASCII digit, "_" or "-"; nothing else may
    // follow (not even a line break), so the id is safe as a path segment.
    static bool isValidId(const QString &id);

    int request() const { return m_request; }
    QString kind() const { return m_kind; }
    QString id() const { return m_id; }

    // Accepts the link when the kind is known and the id valid; anything else is dropped silently,
    // because links come from outside and there is nobody to tell.
    Q_INVOKABLE void open(const QString &kind, const QString &id);

    // Reads the current link's document once: "shorts" for a video, "posts" for any other kind.
    // None when the document does not exist; a read error is thrown unchanged. The link is taken at
    // the start, so a link accepted while the read runs does not change what this fetch reads.
    QCoro::Task<std::optional<LinkedContent>> fetch();

Q_SIGNALS:
    void requestChanged();

private:
    int m_request = 0;
    QString m_kind;
    QString m_id;
};

// QML's singleton ContentLinkRouter is the platform's shared one; without this wrapper
// Qt 6.4 would build a second one with the default constructor.
struct ContentLinkRouterSingleton
{
    Q_GADGET
    QML_FOREIGN(ContentLinkRouter)
    QML_NAMED_ELEMENT(ContentLinkRouter)
    QML_SINGLETON

public:
    // The shared instance, owned by the platform (not by the QML engine).
    static ContentLinkRouter *create(QQmlEngine *, QJSEngine *);
};
