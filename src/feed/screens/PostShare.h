#pragma once

#include <QString>
#include <QUrl>

// What sharing a post hands to the share sheet.
namespace PostShare {

// "https://", the share host of the device settings, "/quillmere/share/", the kind ("post",
// "video"), "/" and the id: the address the app's link handling opens again.
QUrl link(const QString &kind, const QString &id);
// The link of the post.
QUrl address(const QString &postId);
// The German sentence with the author's handle, a line break and the address; German on every
// device, because the receiver's language is unknown.
QString text(const QString &authorUsername, const QString &postId);

} // namespace PostShare
