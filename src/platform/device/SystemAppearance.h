#pragma once

#include <QObject>

// Whether the system shows dark or light colours. Qt 6.4 cannot read the system setting, so the
// app's implementation decides it from its own configuration and tests set it.
class SystemAppearance : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isDark() const = 0;

Q_SIGNALS:
    void changed();
};
