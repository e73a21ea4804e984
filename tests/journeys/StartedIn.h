#pragma once

#include <QDir>
#include <QString>

// The folder the app was started from while a journey runs: where the file picker opens.
struct StartedIn
{
    explicit StartedIn(const QString &folder) : previous(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~StartedIn() { QDir::setCurrent(previous); }
    Q_DISABLE_COPY_MOVE(StartedIn)
    QString previous;
};
