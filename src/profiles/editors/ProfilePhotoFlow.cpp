#include "ProfilePhotoFlow.h"

#include "Platform.h"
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
    const QImage square = done ? m_crop->render() : QImage();
    setCrop(nullptr);
    if (!done)
        co_return;
    // A square that cannot be encoded leaves the avatar as it is, without a message.
    const std::optional<QByteArray> jpeg = downscaledJPEG(square, JpegDownscale{avatarSide, jpegQuality});
    if (!jpeg)
        co_return;
    co_await photoFlowSession().updateAvatar(*jpeg);
}

QCoro::Task<> ProfilePhotoFlow::pickBanner(QUrl picked)
{
    QPointer<ProfilePhotoFlow> self(this);
    std::optional<QByteArray> jpeg;
    try {
        const QImage photo = co_await PhotoPicker::current().loadImage(std::move(picked), photoLimits());
        jpeg = downscaledJPEG(photo, JpegDownscale{bannerSide, jpegQuality});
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
