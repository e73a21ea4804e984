#pragma once

#include "StickerImage.h"

#include "core/Cancellation.h"
#include "core/Clock.h"

#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// A sticker picture from an address: downloaded (at most 5,000,000 bytes, allowed hosts only),
// decoded off the main thread to at most 30 small frames and shown fitted into the item, animated
// at equal intervals over the sticker's duration. A new address cancels the running load; a late
// result is dropped. Nothing is cached.
class RemoteStickerImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    // The picture's address; empty (or not an address) keeps the spinner and loads nothing.
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    // "waiting", "shown" or "failed".
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)

public:
    explicit RemoteStickerImage(QQuickItem *parent = nullptr);
    ~RemoteStickerImage() override;

    QString url() const { return m_url; }
    void setUrl(const QString &url);
    QString status() const;
    const std::optional<DecodedSticker> &sticker() const { return m_sticker; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void urlChanged();
    void statusChanged();

protected:
    void componentComplete() override;

private:
    using Self = QPointer<RemoteStickerImage>;
    static QCoro::Task<> runLoad(Self self, QString url, CancellationToken token);

    void restart();
    void show(std::optional<DecodedSticker> sticker);

    QString m_url;
    std::optional<DecodedSticker> m_sticker;
    bool m_failed = false;
    int m_frame = 0;
    CancellationSource m_load;
    TimerHandle m_animation;
};
