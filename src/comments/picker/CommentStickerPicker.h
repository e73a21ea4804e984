#pragma once

#include "LibraryStickerListModel.h"

#include "core/Cancellation.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

// The sticker picker's state: the GIF service's stickers (searched, paged by 24) or the rider's own,
// and making an own sticker from a photo. `busy` is the one lock: a load or creation asked for while
// another runs is dropped, not queued. Switching the source clears the grid and loads the other one,
// dropping whatever the previous source was still loading. Every failure shows one message with a
// retry that reloads the current source. Main thread only.
class CommentStickerPicker : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // False: the GIF service; true: the rider's own stickers.
    Q_PROPERTY(bool own READ own WRITE setOwn NOTIFY ownChanged)
    // The search text; empty asks for the trending list.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(LibraryStickerListModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    // The message of the last failure; empty when none.
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    // A full page arrived, so the service may have more.
    Q_PROPERTY(bool canShowMore READ canShowMore NOTIFY stateChanged)

public:
    static constexpr int showMoreThreshold = 24;

    explicit CommentStickerPicker(QObject *parent = nullptr);
    ~CommentStickerPicker() override;

    bool own() const { return m_own; }
    void setOwn(bool own);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    LibraryStickerListModel *rows() { return &m_rows; }
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    bool canShowMore() const { return !m_own && m_rows.rowCount() >= showMoreThreshold; }

    // Clears the grid and loads the current source (the panel came on screen).
    Q_INVOKABLE void start();
    // A fresh load (search, submit, retry) or the next page.
    Q_INVOKABLE void load(bool more = false);
    // Makes an own sticker from a picked photo file (loaded through the platform's photo picker, off
    // the main thread); `picked` follows on success.
    Q_INVOKABLE void createFromFile(const QUrl &file);
    QCoro::Task<> create(QUrl picked);

Q_SIGNALS:
    void ownChanged();
    void queryChanged();
    void stateChanged();
    // A sticker was chosen or made; the title is always "Sticker".
    void picked(const QString &id, const QString &title);

private:
    using Self = QPointer<CommentStickerPicker>;
    static QCoro::Task<> runLoad(Self self, bool more, CancellationToken token);
    static QCoro::Task<> runCreate(Self self, QUrl picked, CancellationToken token);

    void setBusy(bool busy, const QString &error);

    bool m_own = false;
    QString m_query;
    LibraryStickerListModel m_rows;
    bool m_busy = false;
    QString m_error;
    CancellationSource m_run;
};
