#pragma once

#include "crop/AvatarCropState.h"

#include "pickers/PickedPhoto.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

// How the own profile's pictures change: a picked avatar opens the crop, whose square is sent as
// an 800-pixel JPEG; a picked banner is sent as a JPEG of at most 1600 pixels on its longer side.
// The session (AuthViewModel) uploads and publishes the new address; a photo that cannot be loaded
// or encoded, and a failed upload, leave the shown picture as it was and say so in the session's
// toast. Main thread only; pictures are drawn and encoded on a worker.
class ProfilePhotoFlow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The crop screen's state while a picked avatar waits in it; null otherwise.
    Q_PROPERTY(AvatarCropState *crop READ crop NOTIFY cropChanged)

public:
    static constexpr int avatarSide = 800;
    static constexpr int bannerSide = 1600;
    static constexpr int jpegQuality = 85;

    explicit ProfilePhotoFlow(QObject *parent = nullptr);

    AvatarCropState *crop() const { return m_crop; }

    // The limits of a picked photo.
    static PhotoLimits photoLimits();

    QCoro::Task<> pickAvatar(QUrl picked);
    QCoro::Task<> pickBanner(QUrl picked);
    // Without `done`, closes the crop at once (also while its square is encoded: nothing is sent).
    // With `done`, draws and encodes the square on a worker while the crop shows it is working and
    // takes no second "Fertig", then closes the crop and uploads it for the rider who tapped.
    QCoro::Task<> finishCrop(bool done);

    Q_INVOKABLE void startPickAvatar(const QUrl &picked);
    Q_INVOKABLE void startPickBanner(const QUrl &picked);
    Q_INVOKABLE void cancelCrop();
    Q_INVOKABLE void startFinishCrop();

Q_SIGNALS:
    void cropChanged();

private:
    void setCrop(AvatarCropState *crop);

    QPointer<AvatarCropState> m_crop;
};
