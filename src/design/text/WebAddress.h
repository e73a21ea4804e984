#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The one rule for addresses from outside (posts, server answers) that the app opens, fetches or
// shows a picture from: an absolute "http" or "https" address (any case) with a host and without
// user information, which could pose as the site ("https://bank.example@evil.example"). None for
// anything else: other schemes ("file", "data", "ftp"), relative or malformed addresses.
std::optional<QUrl> webAddress(const QString &text);
