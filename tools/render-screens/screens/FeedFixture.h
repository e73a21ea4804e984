#pragma once

#include "testing/TestPlatform.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariantMap>

// The feed screens' fixtures: documents, pictures in the local file store and a signed-in rider.
namespace feedfixture {

void store(TestPlatform &platform, const QString &path, const QVariantMap &data);
// A picture of a road under a sky fading from `top` to `horizon`; the road takes `roadHeight`.
QImage roadPicture(QSize size, QColor top, QColor horizon, int roadHeight);
// Stores `image` as a JPEG under `path` of the local file store, reads it into the image cache (so
// that a screen shows it at its first frame) and returns its download address.
QUrl storeJpeg(TestPlatform &platform, const QString &path, const QImage &image);
// Lena signed in, the feed's and the moderation's functions answering, and the session's record
// published. Returns her uid.
QString signIn(TestPlatform &platform);

} // namespace feedfixture
