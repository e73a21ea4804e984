#pragma once

#include <QString>

// Which Qt Multimedia backend plays the app's videos. Qt picks one per process when the first
// player is made, from the environment variable QT_MEDIA_BACKEND ("ffmpeg", "gstreamer"); unset,
// Qt 6.4 takes GStreamer, which on many desktops lacks the plug-ins for the videos riders post.
namespace MediaBackend {

// The backend Qt will take: QT_MEDIA_BACKEND when set, else "ffmpeg" when Qt's plug-in for it is
// installed (and then the variable is set to it), else empty for Qt's own default. Call before the
// first player is made; a value already set is never changed.
QString chooseDefault();

// Whether Qt's plug-in folder holds the backend `name`.
bool isInstalled(const QString &name);

// Whether Qt can make a player: the backend it will take is installed. Qt ends the process when
// the first player is made without one, so no player may be made when this is false.
bool usable();

// The file of the backend `name`'s plug-in in Qt's plug-in folder; empty when it is not there.
QString pluginFile(const QString &name);

} // namespace MediaBackend
