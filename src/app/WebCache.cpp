/*
 * Builds network managers that keep their downloads in one given directory, up to a fixed size.
 */
#include "WebCache.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>

WebCacheFactory::WebCacheFactory(QString directory) : m_directory(std::move(directory))
{
}

QNetworkAccessManager *WebCacheFactory::create(QObject *parent)
{
    auto *network = new QNetworkAccessManager(parent);
    // As the manager's child, the cache is deleted along with it.
    auto *cache = new QNetworkDiskCache(network);
    cache->setCacheDirectory(m_directory);
    cache->setMaximumCacheSize(diskCapacityBytes);
    network->setCache(cache);
    return network;
}
