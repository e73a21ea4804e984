/*
 * Runs the chat screen's state through coroutines that call the server and then write the answer
 * back through the private setters, which emit only on a real change. A send shows the rider's
 * message at once, then either completes it with the answer or takes it back. The sending flag is
 * raised before the first wait and keeps the guarded operations from starting meanwhile. Since the
 * screen may close during a wait, each coroutine holds a QPointer to the view model and tests it
 * before touching members again.
 */
#include "AiChatViewModel.h"

#include "client/AiApiError.h"
#include "client/AiImageEncoder.h"
#include "client/AiRepository.h"

#include "PickedPhoto.h"
#include "text/FeatureText.h"

#include <QPointer>

#include <algorithm>

namespace {

QString unreadableImageText()
{
    return featureText(QStringLiteral("Ein Bild konnte nicht gelesen werden."), QStringLiteral("One image could not be read."));
}

// The rider's message as shown: the text as typed and, with photos, a line such as "[2 Bild]".
QString shownRiderText(const QString &typed, int photos)
{
    if (photos == 0)
        return typed;
    return typed + QStringLiteral("\n[") + QString::number(photos) + QLatin1Char(' ')
           + featureText(QStringLiteral("Bild"), QStringLiteral("image")) + QLatin1Char(']');
}

// Shrinks until the shorter side is 168 pixels: 4000 x 3000 becomes 224 x 168. An image already
// that small is returned as it is, never enlarged.
QImage chatThumbnail(const QImage &image)
{
    const int side = AiAttachmentListModel::thumbnailSide;
    if (std::min(image.width(), image.height()) <= side)
        return image;
    return image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
}

} // namespace

AiChatViewModel::AiChatViewModel(QObject *parent) : QObject(parent) {}

double AiChatViewModel::tokenFill() const
{
    // A limit below 1 counts as 1, which keeps the division defined. 3000 of 4000 tokens gives
    // 0.75, and 5000 gives 1.0.
    return std::min(double(m_tokens) / double(std::max<qint64>(m_tokenLimit, 1)), 1.0);
}

void AiChatViewModel::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

int AiChatViewModel::maxImages() const
{
    if (!m_status)
        return defaultMaxImages;
    // Clamped as 64-bit before the narrowing cast, so a huge value cannot wrap; a negative one
    // becomes 0 and lets no photo in.
    return int(std::clamp<qint64>(m_status->maxImagesPerMessage, 0, 1000));
}

int AiChatViewModel::messageLimit() const
{
    // A status that names no limit keeps the default: a limit of 0 would erase every keystroke.
    if (!m_status || m_status->messageMaxChars <= 0)
        return defaultMessageLimit;
    return int(std::min<qint64>(m_status->messageMaxChars, 1'000'000));
}

void AiChatViewModel::addImages(const QList<QByteArray> &images)
{
    const int limit = maxImages();
    // A status loaded since the last pick may have lowered the limit; the surplus goes from the
    // end, so the photos picked first stay.
    while (m_images.count() > limit)
        m_images.removeAt(m_images.count() - 1);
    QList<AiAttachedPhoto> added;
    bool refused = false;
    for (const QByteArray &data : images) {
        const QImage decoded = AiImageEncoder::decode(data);
        if (decoded.isNull()) {
            refused = true;
            continue;
        }
        // Comes after the decoding, so an unreadable picture is reported even when the strip is
        // full. With a limit of 3, 2 waiting and 3 readable ones picked, one is added and two are
        // dropped without a message.
        if (m_images.count() + added.size() >= limit)
            continue;
        // Keys only count up and are not reused after a removal, so a key noted by a running send
        // cannot come to mean a later photo.
        added.append({m_nextPhotoKey++, data, chatThumbnail(decoded)});
    }
    m_images.append(added);
    if (refused)
        setError(unreadableImageText());
}

void AiChatViewModel::removeImage(int row)
{
    m_images.removeAt(row);
}

void AiChatViewModel::newChat()
{
    if (m_sending)
        return;
    // Without an id, the next send passes none to the repository and takes over the one in its
    // reply.
    setChatId(std::nullopt);
    m_messages.replace({});
    setTokens(0);
    setClosed(false);
    m_images.clear();
    setShowHistory(false);
    setError(QString());
}

void AiChatViewModel::refresh()
{
    refreshStatus();
}

void AiChatViewModel::send(const QString &text)
{
    // The lambda object is gone after this statement while its coroutine may still wait, so
    // everything it needs is passed as a parameter, which the coroutine keeps, and not captured.
    [](QPointer<AiChatViewModel> self, QString typed) -> QCoro::Task<> {
        const bool sent = co_await self->sendMessage(std::move(typed));
        if (sent && self)
            Q_EMIT self->messageSent();
    }(QPointer<AiChatViewModel>(this), text);
}

void AiChatViewModel::continueChat()
{
    continueInNewChat();
}

void AiChatViewModel::switchHistory()
{
    toggleHistory();
}

void AiChatViewModel::openChat(const QString &chatId)
{
    open(chatId);
}

void AiChatViewModel::deleteChat(const QString &chatId)
{
    remove(chatId);
}

void AiChatViewModel::pickPhotos(const QList<QUrl> &files)
{
    loadPicked(files);
}

QCoro::Task<> AiChatViewModel::refreshStatus()
{
    // Turns null when the view model is destroyed; `this` itself would dangle after the wait.
    QPointer<AiChatViewModel> self(this);
    try {
        const AiStatus status = co_await AiRepository::shared().status();
        if (self) {
            self->setStatus(status);
            self->setTokenLimit(status.chatTokenLimit);
        }
    } catch (...) {
        const QString message = aiMessage(std::current_exception());
        if (self)
            self->setError(message);
    }
}

QCoro::Task<bool> AiChatViewModel::sendMessage(QString text)
{
    if (m_sending || m_closed)
        co_return false;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return false;
    QPointer<AiChatViewModel> self(this);
    // Raised before the first wait, so a second send returns early. Each later exit that still has
    // a living view model must lower it again, or the screen stays blocked.
    setSending(true);
    setError(QString());

    // Only the photos encoded here go out, and only they leave the strip after success: photos
    // picked while the message is in flight stay for the next one.
    QStringList encoded;
    QSet<quint64> sentKeys;
    for (const AiAttachedPhoto &photo : m_images.photos()) {
        // Encoding is finished before the message is shown or sent: one unreadable photo stops the
        // whole send, and all the photos stay in the strip.
        const std::optional<QString> jpeg = AiImageEncoder::encode(photo.data);
        if (!jpeg) {
            setSending(false);
            setError(unreadableImageText());
            co_return false;
        }
        encoded.append(*jpeg);
        sentKeys.insert(photo.key);
    }

    // The conversation shows the text as typed plus the photo count, while the server gets the
    // trimmed text.
    const AiMessage riderMessage = AiMessage::make(QStringLiteral("user"), shownRiderText(text, int(encoded.size())));
    m_messages.append(riderMessage);
    AiReply reply;
    try {
        reply = co_await AiRepository::shared().send(m_chatId, trimmed, encoded);
    } catch (...) {
        const QString message = aiMessage(std::current_exception());
        if (self) {
            // Taken back by id. The waiting photos are left alone, so the rider can send the same
            // message again.
            self->m_messages.remove(riderMessage.id);
            self->setSending(false);
            self->setError(message);
        }
        co_return false;
    }
    if (!self)
        co_return false;
    self->setChatId(reply.chatId);
    self->m_messages.append(AiMessage::make(QStringLiteral("assistant"), reply.reply));
    self->setTokens(reply.tokens);
    self->setTokenLimit(reply.tokenLimit);
    self->setClosed(reply.closed);
    self->m_images.removeKeys(sentKeys);
    // Lowered before the status is fetched, so the next message need not wait for it. A failure
    // there only sets the error text; this send still counts as successful.
    self->setSending(false);
    co_await self->refreshStatus();
    co_return true;
}

QCoro::Task<> AiChatViewModel::continueInNewChat()
{
    if (m_sending || !m_chatId)
        co_return;
    QPointer<AiChatViewModel> self(this);
    const QString oldId = *m_chatId;
    setSending(true);
    AiChatDetail detail;
    QString newId;
    try {
        // Nothing but the sending flag changes until both calls have succeeded, so a failure of
        // either leaves the old chat open.
        newId = co_await AiRepository::shared().continueChat(oldId);
        detail = co_await AiRepository::shared().chat(newId);
    } catch (...) {
        const QString message = aiMessage(std::current_exception());
        if (self) {
            self->setError(message);
            self->setSending(false);
        }
        co_return;
    }
    if (!self)
        co_return;
    self->setChatId(newId);
    // The new chat starts with an empty conversation on screen; only the token figures are taken
    // from the fetched detail.
    self->m_messages.replace({});
    self->setTokens(detail.tokens);
    self->setTokenLimit(detail.tokenLimit);
    self->setClosed(false);
    self->setSending(false);
}

QCoro::Task<> AiChatViewModel::toggleHistory()
{
    if (m_sending)
        co_return;
    // Switched before the request, so the earlier list shows at once and is replaced when the
    // answer comes; if the request fails, it stays. Hiding the history asks the server nothing.
    setShowHistory(!m_showHistory);
    if (!m_showHistory)
        co_return;
    QPointer<AiChatViewModel> self(this);
    try {
        QList<AiChatSummary> chats = co_await AiRepository::shared().chats();
        if (self)
            self->m_history.replace(std::move(chats));
    } catch (...) {
        const QString message = aiMessage(std::current_exception());
        if (self)
            self->setError(message);
    }
}

QCoro::Task<> AiChatViewModel::open(QString chatId)
{
    if (m_sending)
        co_return;
    QPointer<AiChatViewModel> self(this);
    try {
        const AiChatDetail detail = co_await AiRepository::shared().chat(chatId);
        if (self)
            self->showDetail(detail);
    } catch (...) {
        const QString message = aiMessage(std::current_exception());
        if (self)
            self->setError(message);
    }
}

QCoro::Task<> AiChatViewModel::remove(QString chatId)
{
    if (m_sending)
        co_return;
    QPointer<AiChatViewModel> self(this);
    try {
        co_await AiRepository::shared().deleteChat(chatId);
    } catch (...) {
        const QString message = aiMessage(std::current_exception());
        if (self)
            self->setError(message);
        co_return;
    }
    if (!self)
        co_return;
    // The entry goes only after the server has deleted the chat, so a failed deletion leaves it
    // listed.
    self->m_history.removeId(chatId);
    // Deleting the chat on screen empties the screen. With no chat open the optional holds nothing
    // and equals no id.
    if (self->m_chatId == chatId)
        self->newChat();
}

QCoro::Task<> AiChatViewModel::loadPicked(QList<QUrl> files)
{
    QPointer<AiChatViewModel> self(this);
    QList<QByteArray> loaded;
    // Read one after another, which keeps the picked order; an empty result is skipped like a
    // failed read.
    for (const QUrl &file : files) {
        try {
            QByteArray bytes = co_await PhotoPicker::current().source().read(file, maxPickedBytes);
            if (!bytes.isEmpty())
                loaded.append(std::move(bytes));
        } catch (const PickedPhotoError &) {
            // A photo that cannot be loaded is skipped; the others still count.
        }
        // Tested after each read, so the remaining files are not read for a closed screen.
        if (!self)
            co_return;
    }
    self->addImages(loaded);
}

// Replaces the whole conversation, returns from the history to it, and drops the waiting photos,
// so none picked for the previous chat goes out in this one.
void AiChatViewModel::showDetail(const AiChatDetail &detail)
{
    setChatId(detail.id);
    m_messages.replace(detail.messages);
    setTokens(detail.tokens);
    setTokenLimit(detail.tokenLimit);
    setClosed(detail.closed);
    setShowHistory(false);
    m_images.clear();
}

void AiChatViewModel::setStatus(const AiStatus &status)
{
    if (m_status == status)
        return;
    m_status = status;
    // Also announces maxImages and messageLimit, which are worked out from the status.
    Q_EMIT statusChanged();
}

void AiChatViewModel::setChatId(std::optional<QString> chatId)
{
    if (m_chatId == chatId)
        return;
    m_chatId = std::move(chatId);
    Q_EMIT chatIdChanged();
}

void AiChatViewModel::setTokens(qint64 tokens)
{
    if (m_tokens == tokens)
        return;
    m_tokens = tokens;
    Q_EMIT tokensChanged();
    // The fill depends on both the tokens and the limit, so each of the two setters has to
    // announce it.
    Q_EMIT tokenFillChanged();
}

void AiChatViewModel::setTokenLimit(qint64 tokenLimit)
{
    if (m_tokenLimit == tokenLimit)
        return;
    m_tokenLimit = tokenLimit;
    Q_EMIT tokenLimitChanged();
    Q_EMIT tokenFillChanged();
}

void AiChatViewModel::setClosed(bool closed)
{
    if (m_closed == closed)
        return;
    m_closed = closed;
    Q_EMIT closedChanged();
}

void AiChatViewModel::setSending(bool sending)
{
    if (m_sending == sending)
        return;
    m_sending = sending;
    Q_EMIT sendingChanged();
}

void AiChatViewModel::setShowHistory(bool show)
{
    if (m_showHistory == show)
        return;
    m_showHistory = show;
    Q_EMIT showHistoryChanged();
}

#include "moc_AiChatViewModel.cpp"
