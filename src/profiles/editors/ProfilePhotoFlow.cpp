#include "ProfilePhotoFlow.h"

#include "Platform.h"
#include "imagecache/BackgroundWork.h"
#include "images/JpegDownscale.h"
#include "session/AuthViewModel.h"
#include "text/FeatureText.h"

namespace {

AuthViewModel &photoFlowSession()
{
    return Platform::current().shared<AuthViewModel>();
}

void reportUnloadablePhoto()
{
    photoFlowSession().setToastMessage(localizedString(QStringLiteral("Das Bild konnte nicht geladen werden.")));
}

} // namespace

ProfilePhotoFlow::ProfilePhotoFlow(QObject *parent) : QObject(parent) {}

PhotoLimits ProfilePhotoFlow::photoLimits()
{
    return PhotoLimits{};
}

void ProfilePhotoFlow::setCrop(AvatarCropState *crop)
{
    if (m_crop == crop)
        return;
    if (m_crop)
        m_crop->deleteLater();
    m_crop = crop;
    Q_EMIT cropChanged();
}

QCoro::Task<> ProfilePhotoFlow::pickAvatar(QUrl picked)
{
    QPointer<ProfilePhotoFlow> self(this);
    QImage photo;
    try {
        photo = co_await PhotoPicker::current().loadImage(std::move(picked), photoLimits());
    } catch (...) {
        if (self)
            reportUnloadablePhoto();
        co_return;
    }
    if (self)
        self->setCrop(new AvatarCropState(std::move(photo), self));
}

QCoro::Task<> ProfilePhotoFlow::finishCrop(bool done)
{
    if (!m_crop)
        co_return;
    if (!done) {
        // Also while the square is encoded: its JPEG then belongs to nobody and is not sent.
        setCrop(nullptr);
        co_return;
    }
    if (m_crop->isEncoding())
        co_return;
    const std::optional<User> rider = photoFlowSession().currentUser();
    QPointer<ProfilePhotoFlow> self(this);
    QPointer<AvatarCropState> crop = m_crop;
    crop->setEncoding(true);
    // Drawing and encoding the square takes a visible moment on a phone: the screen goes on meanwhile.
    std::function<std::optional<QByteArray>()> encode = [render = crop->renderer()] {
        return downscaledJPEG(render(), JpegDownscale{avatarSide, jpegQuality});
    };
    const std::optional<QByteArray> jpeg = co_await runInBackground(std::move(encode));
    // Cancelled, another photo picked or the screen gone meanwhile: the square is nobody's avatar.
    if (!self || !crop || self->m_crop != crop)
        co_return;
    self->setCrop(nullptr);
    // A square that cannot be encoded leaves the avatar as it is, without a message; one that was
    // taken for a rider who has signed out since is not given to the next.
    const std::optional<User> now = photoFlowSession().currentUser();
    if (!jpeg || !rider || !now || now->uid != rider->uid)
        co_return;
    co_await photoFlowSession().updateAvatar(*jpeg);
}

QCoro::Task<> ProfilePhotoFlow::pickBanner(QUrl picked)
{
    QPointer<ProfilePhotoFlow> self(this);
    std::optional<QByteArray> jpeg;
    try {
        const QImage photo = co_await PhotoPicker::current().loadImage(std::move(picked), photoLimits());
        std::function<std::optional<QByteArray>()> encode = [photo] {
            return downscaledJPEG(photo, JpegDownscale{bannerSide, jpegQuality});
        };
        jpeg = co_await runInBackground(std::move(encode));
    } catch (...) {
    }
    // A photo that arrives after the screen closed belongs to nobody any more: the session may by
    // then hold another rider, whose banner it must not become.
    if (!self)
        co_return;
    if (!jpeg) {
        reportUnloadablePhoto();
        co_return;
    }
    co_await photoFlowSession().updateBanner(*jpeg);
}

void ProfilePhotoFlow::startPickAvatar(const QUrl &picked)
{
    pickAvatar(picked);
}

void ProfilePhotoFlow::startPickBanner(const QUrl &picked)
{
    pickBanner(picked);
}

void ProfilePhotoFlow::cancelCrop()
{
    finishCrop(false);
}

void ProfilePhotoFlow::startFinishCrop()
{
    finishCrop(true);
}

#include "moc_ProfilePhotoFlow.cpp"
