#pragma once

#include <QString>

#include <thread>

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

// Loads the plug-in of the backend named by QT_MEDIA_BACKEND on a thread of its own, from its
// making on. Loading it maps and links the FFmpeg libraries with their dozens of dependencies and
// runs their start-up code, a sixth of a second and more; left to Qt, that happens on the main
// thread when the first video view is made, in the middle of the feed's first screen. The loading
// holds the dynamic linker's lock, which the main thread also needs to start a thread or load a
// library: wait() for it before the window shows, so that no wait falls into a window the rider
// sees. Nothing is loaded when no backend is named or installed.
class Preload
{
public:
    Preload();
    // Waits for the loading.
    ~Preload();
    Preload(const Preload &) = delete;
    Preload &operator=(const Preload &) = delete;

    void wait();

private:
    std::thread m_thread;
};

} // namespace MediaBackend
