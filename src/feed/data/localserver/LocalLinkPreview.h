#pragma once

#include <QUrl>

#include <optional>

class LocalFunctions;

// "getLinkPreview" on the embedded backend. It stands in for a server that would read the page:
// the local backend runs on the rider's own machine, where reading any address a post names would
// let a post's author make that machine fetch pages of its private network. So it reads nothing and
// answers every acceptable address with "no preview": the host as "domain" and empty "title",
// "description" and "imageUrl". Addresses that are not plain web links are refused.
namespace LocalLinkPreview {

// The longest address accepted, in characters.
constexpr int maxUrlLength = 2048;

// `text` as a web link a preview may be made for: an absolute "http" or "https" address with a
// host and without user information, at most maxUrlLength long. None for anything else
// (other schemes such as "file" or "data", relative or malformed addresses).
std::optional<QUrl> acceptedUrl(const QString &text);

void registerHandler(LocalFunctions &functions);

} // namespace LocalLinkPreview
