#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// What the feed tab shows: the short-video pager ("Für dich" and "Gefolgt") or the post list
// ("Beiträge"). QML reads the values as FeedTab.Shorts and FeedTab.Feed.
namespace FeedTabValues {
Q_NAMESPACE
QML_NAMED_ELEMENT(FeedTab)

enum class FeedTab { Shorts, Feed };
Q_ENUM_NS(FeedTab)
} // namespace FeedTabValues

using FeedTab = FeedTabValues::FeedTab;
