/*
 * Runs the weekly suggestion from the status to the final answer. A read status sets the limits
 * and the open question; picked files are loaded, decoded and kept as bytes beside small
 * thumbnails; a submission encodes them, sends them with the text and then reads the status again.
 * The private setters store a value and emit its signal, and the shown body is derived from the
 * result and the question. The coroutines are static and hold a guarded pointer, which they check
 * after a wait before using the model again, because it can be destroyed meanwhile.
 */
#include "AiWishViewModel.h"

#include "AiWishForm.h"
#include "client/AiApiError.h"
#include "client/AiImageEncoder.h"
#include "client/AiRepository.h"

#include "PickedPhoto.h"
#include "text/FeatureText.h"

namespace {

// The side of a thumbnail's picture: twice the 64-point row, sharp on a dense screen.
constexpr int thumbnailSide = 128;

QString unreadableImageText()
{
    return featureText(QStringLiteral("Ein Bild konnte nicht gelesen werden."), QStringLiteral("One image could not be read."));
}

// The thumbnail of picked bytes; null when they are no readable picture.
QImage wishThumbnail(const QByteArray &bytes)
{
    QImage picture;
    try {
        // Decodes under an allocation limit; a PickedPhotoError becomes a null image, which
        // addImages() takes as unreadable.
        picture = decodePickedPhoto(bytes, PhotoLimits().allocationLimitMiB);
    } catch (const PickedPhotoError &) {
        return {};
    }
    // The shorter side becomes 128 and the longer one overflows: 400 by 200 turns into 256 by 128,
    // enough to fill a square once cropped.
    return picture.scaled(thumbnailSide, thumbnailSide, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
}

} // namespace

AiWishViewModel::AiWishViewModel(QObject *parent) : QObject(parent)
{
}

int AiWishViewModel::minChars() const
{
    return AiWishForm::limits(m_status).minChars;
}

int AiWishViewModel::maxChars() const
{
    return AiWishForm::limits(m_status).maxChars;
}

int AiWishViewModel::maxImages() const
{
    return AiWishForm::limits(m_status).maxImages;
}

QString AiWishViewModel::notice() const
{
    if (!m_status || m_status->wishAvailable)
        return {};
    // Tested before the used attempt, because with the assistant switched off the notice would
    // otherwise claim that this week's attempt is spent.
    if (!m_status->available)
        return featureText(QStringLiteral("Diese Funktion ist noch nicht verfügbar. Sie startet mit einem der nächsten Updates."),
                           QStringLiteral("This feature is not available yet. It starts with one of the next updates."));
    const QString date = AiWishForm::mediumDate(m_status->wishNextAt);
    // Without a time from the server the notice names no date rather than 1 January 1970.
    if (date.isEmpty())
        return featureText(QStringLiteral("Diese Woche hast du deinen Versuch genutzt."), QStringLiteral("You used this week's attempt."));
    return featureText(QStringLiteral("Diese Woche hast du deinen Versuch genutzt. Nächster Versuch: ab %1"),
                       QStringLiteral("You used this week's attempt. Next attempt: from %1"))
        .arg(date);
}

QString AiWishViewModel::roundText() const
{
    if (!m_followUp)
        return {};
    // With m_round 1 and m_maxMessages 5 this reads "Message 2 of 5".
    return featureText(QStringLiteral("Nachricht %1 von %2"), QStringLiteral("Message %1 of %2")).arg(m_round + 1).arg(m_maxMessages);
}

QString AiWishViewModel::body() const
{
    return m_body;
}

QString AiWishViewModel::resultTitle() const
{
    if (!m_result)
        return {};
    return m_result->pending ? featureText(QStringLiteral("Danke – das klingt hilfreich!"), QStringLiteral("Thanks – that sounds helpful!"))
                             : featureText(QStringLiteral("Danke für deine Nachricht!"), QStringLiteral("Thanks for your message!"));
}

QString AiWishViewModel::resultReply() const
{
    return m_result ? m_result->reply : QString();
}

QString AiWishViewModel::resultNextAttempt() const
{
    if (!m_result)
        return {};
    const QString date = AiWishForm::mediumDate(m_result->nextAt);
    if (date.isEmpty())
        return {};
    return featureText(QStringLiteral("Nächster Versuch: ab %1"), QStringLiteral("Next attempt: from %1")).arg(date);
}

void AiWishViewModel::setErrorText(const QString &error)
{
    // Stores an empty text as no error, so that the absence of an error has a single form.
    setError(error.isEmpty() ? std::nullopt : std::optional<QString>(error));
}

void AiWishViewModel::setError(std::optional<QString> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void AiWishViewModel::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void AiWishViewModel::setSending(bool sending)
{
    if (m_sending == sending)
        return;
    m_sending = sending;
    Q_EMIT sendingChanged();
}

// Emits followUpChanged on every call, then derives the body: a result wins over a question, and a
// question over the form. bodyChanged is emitted only when the name differs. As no method clears
// m_result, the body stays "result" once an answer is final, whatever a later status says.
void AiWishViewModel::setFollowUp(std::optional<QString> question, int round, int maxMessages)
{
    m_followUp = std::move(question);
    m_round = round;
    m_maxMessages = maxMessages;
    Q_EMIT followUpChanged();
    const QString body = m_result ? QStringLiteral("result") : m_followUp ? QStringLiteral("answer") : QStringLiteral("form");
    if (body != m_body) {
        m_body = body;
        Q_EMIT bodyChanged();
    }
}

void AiWishViewModel::setResult(AiWishResult result)
{
    m_result = std::move(result);
    Q_EMIT resultChanged();
    // Called after m_result is set so that the body is derived from it; the question is closed,
    // while round and maximum keep their values.
    setFollowUp(std::nullopt, m_round, m_maxMessages);
}

// Replaces both lists together, because an index must mean the same screenshot in each:
// removeImage() and thumbnail() rely on it.
void AiWishViewModel::setImages(QList<QByteArray> images, QList<QImage> thumbnails)
{
    m_images = std::move(images);
    m_thumbnails = std::move(thumbnails);
    Q_EMIT imagesChanged();
}

void AiWishViewModel::addImages(const QList<QByteArray> &pictures)
{
    QList<QByteArray> images = m_images;
    QList<QImage> thumbnails = m_thumbnails;
    bool unreadable = false;
    for (const QByteArray &picture : pictures) {
        QImage thumbnail = wishThumbnail(picture);
        if (thumbnail.isNull()) {
            unreadable = true;
            continue;
        }
        images.append(picture);
        thumbnails.append(std::move(thumbnail));
    }
    // The cap covers old and new pictures together and cuts from the end: with 2 allowed, 1 picked
    // and 3 added, the first new one stays and the other two are dropped.
    const qsizetype cap = maxImages();
    if (images.size() > cap) {
        images.resize(cap);
        thumbnails.resize(cap);
    }
    if (unreadable)
        setError(unreadableImageText());
    if (!pictures.isEmpty())
        setImages(std::move(images), std::move(thumbnails));
}

void AiWishViewModel::removeImage(int index)
{
    if (index < 0 || index >= m_images.size())
        return;
    QList<QByteArray> images = m_images;
    QList<QImage> thumbnails = m_thumbnails;
    images.removeAt(index);
    thumbnails.removeAt(index);
    setImages(std::move(images), std::move(thumbnails));
}

QImage AiWishViewModel::thumbnail(int index) const
{
    return index >= 0 && index < m_thumbnails.size() ? m_thumbnails.at(index) : QImage();
}

int AiWishViewModel::imagesLeft() const
{
    // Not below 0, since a newly read status can lower the maximum under the number already
    // picked.
    return std::max(0, maxImages() - imageCount());
}

int AiWishViewModel::trimmedLength(const QString &text)
{
    return AiWishForm::characterCount(AiWishForm::trimmed(text));
}

bool AiWishViewModel::canSend(const QString &text) const
{
    return wishAvailable() && !m_sending && trimmedLength(text) >= minChars();
}

bool AiWishViewModel::canReply(const QString &text) const
{
    // Unlike in canSend(), neither the status nor the minimum length counts here; one visible
    // character is enough.
    return !m_sending && !AiWishForm::trimmed(text).isEmpty();
}

QCoro::Task<> AiWishViewModel::refresh()
{
    return refreshOn(Self(this));
}

QCoro::Task<> AiWishViewModel::submit(QString text)
{
    return submitOn(Self(this), std::move(text));
}

void AiWishViewModel::pickImages(const QList<QUrl> &files)
{
    // The task is not awaited: a QCoro task starts at once and runs on when its handle is dropped,
    // so loading continues after this returns.
    if (!files.isEmpty())
        pickOn(Self(this), files);
}

QCoro::Task<> AiWishViewModel::refreshOn(Self self)
{
    std::optional<AiStatus> status;
    std::exception_ptr failure;
    try {
        status = co_await AiRepository::shared().status();
    } catch (...) {
        // Kept for after the handler, so that one check of the pointer covers both outcomes before
        // the model is touched.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        self->setError(aiMessage(failure));
        self->setLoading(false);
        co_return;
    }
    // Assigned before statusChanged is emitted, because the limits and the notice are computed
    // from m_status whenever they are read.
    self->m_status = std::move(status);
    Q_EMIT self->statusChanged();
    self->setFollowUp(self->m_status->wishFollowUp, int(self->m_status->wishRound), int(self->m_status->wishMaxMessages));
    // Loading starts as true and is only ever switched off, so later reads do not bring the first
    // waiting state back.
    self->setLoading(false);
}

QCoro::Task<> AiWishViewModel::submitOn(Self self, QString text)
{
    // The pointer needs no check yet: the coroutine runs inside submit() up to its first wait.
    if (self->m_sending)
        co_return;
    // Set before the first wait, so a second call meanwhile finds it and ends above.
    self->setSending(true);
    self->setError(std::nullopt);

    QStringList encoded;
    for (const QByteArray &image : self->m_images) {
        if (std::optional<QString> jpeg = AiImageEncoder::encode(image))
            encoded.append(*jpeg);
    }
    // One picture that cannot be encoded ends the whole submission: with 2 picked and 1 encoded,
    // nothing is sent, and the text's pictures stay picked.
    if (encoded.size() < self->m_images.size()) {
        self->setSending(false);
        self->setError(unreadableImageText());
        co_return;
    }
    // The question open at this moment decides whether the text goes out as an answer or as a new
    // suggestion.
    const bool answersQuestion = self->m_followUp.has_value();

    std::optional<AiWishResult> result;
    std::exception_ptr failure;
    try {
        result = co_await AiRepository::shared().submitWish(AiWishForm::trimmed(text), encoded, answersQuestion);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        self->setError(aiMessage(failure));
        self->setSending(false);
    } else {
        // A further question continues the exchange with its own round; without one the answer is
        // final. Both clear the pictures, while a failure keeps them for another try.
        if (result->followUp)
            self->setFollowUp(result->followUp, int(result->round), int(result->maxMessages));
        else
            self->setResult(*result);
        self->setImages({}, {});
        self->setSending(false);
    }
    // Follows success and failure alike. refreshOn() handles its own failure, and a successful
    // read leaves the submission's error standing.
    co_await refreshOn(self);
}

// Takes the list by value, because the caller's may be gone after the first wait.
QCoro::Task<> AiWishViewModel::pickOn(Self self, QList<QUrl> files)
{
    QList<QByteArray> loaded;
    for (const QUrl &file : files) {
        try {
            QByteArray bytes = co_await PhotoPicker::current().source().read(file, PhotoLimits().maxBytes);
            if (!bytes.isEmpty())
                loaded.append(std::move(bytes));
        } catch (...) {
            // A file that cannot be read is left out without a message, as the picker's own
            // failures are.
        }
        // Checked after each file, also a failed one, since every read can outlast the model.
        if (!self)
            co_return;
    }
    // Added in one call, so the maximum applies in the order picked and imagesChanged is emitted
    // at most once.
    self->addImages(loaded);
}

#include "moc_AiWishViewModel.cpp"
