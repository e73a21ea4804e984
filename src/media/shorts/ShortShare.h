#pragma once

#include <QString>
#include <QUrl>

// What sharing a short video hands to the share sheet.
namespace ShortShare {

// "https://", the share host of the device settings, "/quillmere/share/video/" and the id: the
// address the app's link handling opens as a shared short.
QUrl address(const QString &shortId);
// The German sentence with the author's handle, a line break and the address; German on every
// device, because the receiver's language is unknown.
QString text(const QString &authorUsername, const QString &shortId);

} // namespace ShortShare
