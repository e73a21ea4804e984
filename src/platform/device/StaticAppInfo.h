#pragma once

#include "AppInfo.h"

// Version and build fixed when the app (or a test) starts.
class StaticAppInfo final : public AppInfo
{
public:
    StaticAppInfo(QString version, QString build);

    QString version() const override;
    QString build() const override;

private:
    QString m_version;
    QString m_build;
};
