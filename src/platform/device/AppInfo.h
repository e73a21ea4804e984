#pragma once

#include <QString>

// The application's own version ("1.4.0") and build number ("37").
class AppInfo
{
public:
    virtual ~AppInfo() = default;
    virtual QString version() const = 0;
    virtual QString build() const = 0;
};
