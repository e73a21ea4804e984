#pragma once

#include "core/KeyedTask.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The picture address of the sticker a comment card shows, asked from the sticker library while the
// card lives. A built-in sticker needs none. A failed lookup is final for this card; a cancelled one
// (the card went away, the sticker changed) changes nothing.
class StickerAddress : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString stickerId READ stickerId WRITE setStickerId NOTIFY stickerIdChanged)
    // The address once known; empty while looking up, after a failure and for built-in stickers.
    Q_PROPERTY(QString url READ url NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    // "giphy", "own" or "builtIn", read from the id's prefix.
    Q_PROPERTY(QString kind READ kind NOTIFY stickerIdChanged)

public:
    using QObject::QObject;

    QString stickerId() const { return m_stickerId; }
    void setStickerId(const QString &id);
    QString url() const { return m_url; }
    bool failed() const { return m_failed; }
    QString kind() const;

Q_SIGNALS:
    void stickerIdChanged();
    void stateChanged();

private:
    QString m_stickerId;
    QString m_url;
    bool m_failed = false;
    KeyedTask<QString, QString> m_lookup;
};
