#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

// The shared web cache of the app's screens: every download a QML engine makes (remote pictures
// and documents that screens load by address) goes through one disk cache of 256 MiB in the user's
// cache folder. Installed on the engine before the first screen loads.
class WebCacheFactory final : public QQmlNetworkAccessManagerFactory
{
public:
    static constexpr qint64 diskCapacityBytes = 268'435'456;

    explicit WebCacheFactory(QString directory);

    QNetworkAccessManager *create(QObject *parent) override;

private:
    QString m_directory;
};
