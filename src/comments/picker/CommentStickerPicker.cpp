/*
 * Runs the sticker picker's loads and creations as coroutines that share one busy flag and one
 * cancellation source. A run takes the flag, waits for the repository or the photo picker, then
 * checks that the picker still exists and its token still holds before it touches any state.
 * start() replaces the source, so whatever ran before ends silently.
 */
#include "CommentStickerPicker.h"

#include "StickerPhoto.h"

#include "stickers/StickerHTTPError.h"
#include "stickers/StickerLibraryRepository.h"

namespace {

const QString stickerTitle = QStringLiteral("Sticker");

// A photo that cannot become a sticker counts as unreadable content, which words as the general
// failure.
class UnreadablePhoto : public std::exception
{
public:
    const char *what() const noexcept override { return "the photo cannot be read as an image"; }
};

} // namespace

CommentStickerPicker::CommentStickerPicker(QObject *parent) : QObject(parent) {}

CommentStickerPicker::~CommentStickerPicker()
{
    m_run.cancel();
}

// Refused without a signal while something runs. m_own is set before start(), whose load reads it.
void CommentStickerPicker::setOwn(bool own)
{
    if (own == m_own || m_busy)
        return;
    m_own = own;
    Q_EMIT ownChanged();
    start();
}

void CommentStickerPicker::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
}

// One signal covers busy, error and canShowMore, so rows must be changed before this is called.
void CommentStickerPicker::setBusy(bool busy, const QString &error)
{
    m_busy = busy;
    m_error = error;
    Q_EMIT stateChanged();
}

// A cancelled run returns without clearing busy, so the flag is released here; otherwise load()
// would be dropped. The new source is needed because the old one's tokens stay cancelled.
void CommentStickerPicker::start()
{
    m_run.cancel();
    m_run = CancellationSource();
    m_rows.replace({});
    setBusy(false, m_error);
    load(false);
}

void CommentStickerPicker::load(bool more)
{
    runLoad(Self(this), more, m_run.token());
}

// Static and holding a QPointer, because the picker may be destroyed while the coroutine waits.
QCoro::Task<> CommentStickerPicker::runLoad(Self self, bool more, CancellationToken token)
{
    if (self->m_busy)
        co_return;
    self->setBusy(true, QString());
    StickerLibraryRepository &repository = StickerLibraryRepository::shared();
    QList<LibrarySticker> stickers;
    QString error;
    bool cancelled = false;
    try {
        if (self->m_own) {
            stickers = co_await repository.own();
        } else {
            // The rows already shown are the offset: after a first page of 24 the next request
            // starts at 24.
            const int offset = more ? self->m_rows.rowCount() : 0;
            stickers = co_await repository.search(self->m_query, offset, token);
        }
    } catch (const OperationCancelled &) {
        cancelled = true;
    } catch (...) {
        error = stickerErrorMessage(std::current_exception());
    }
    // A load of a source that was switched away from leaves the new source's state alone.
    if (!self || token.isCancelled())
        co_return;
    if (cancelled) {
        self->setBusy(false, self->m_error);
        co_return;
    }
    // After an error the rows stay, so a failed further page does not empty the grid.
    if (error.isEmpty()) {
        if (more)
            self->m_rows.append(stickers);
        else
            self->m_rows.replace(std::move(stickers));
    }
    self->setBusy(false, error);
}

void CommentStickerPicker::createFromFile(const QUrl &file)
{
    create(file);
}

QCoro::Task<> CommentStickerPicker::create(QUrl picked)
{
    return runCreate(Self(this), std::move(picked), m_run.token());
}

QCoro::Task<> CommentStickerPicker::runCreate(Self self, QUrl picked, CancellationToken token)
{
    // A photo still loading holds the lock too: a second pick meanwhile is dropped.
    if (self->m_busy)
        co_return;
    self->setBusy(true, QString());
    std::optional<LibrarySticker> made;
    QString error;
    try {
        // A file over the limit is never read: it is refused like one that cannot be read at all.
        std::function<std::optional<QByteArray>(const QImage &)> thumbnail = &StickerPhoto::pngThumbnail;
        std::optional<QByteArray> png =
            co_await PhotoPicker::current().load(std::move(picked), StickerPhoto::limits(), std::move(thumbnail));
        if (!png)
            throw UnreadablePhoto();
        // Checked before the upload too, so a photo finished after a restart makes no sticker.
        if (!self || token.isCancelled())
            co_return;
        made = co_await StickerLibraryRepository::shared().create(*png);
    } catch (...) {
        error = stickerErrorMessage(std::current_exception());
    }
    if (!self || token.isCancelled())
        co_return;
    // The flag is released before the signal, so a handler of picked() can already start a load.
    self->setBusy(false, error);
    if (made)
        Q_EMIT self->picked(made->id, stickerTitle);
}

#include "moc_CommentStickerPicker.cpp"
