/*
 * Hands back the two strings given at construction, unchanged for the object's life.
 */
#include "StaticAppInfo.h"

StaticAppInfo::StaticAppInfo(QString version, QString build) : m_version(std::move(version)), m_build(std::move(build))
{
}

QString StaticAppInfo::version() const
{
    return m_version;
}

QString StaticAppInfo::build() const
{
    return m_build;
}
