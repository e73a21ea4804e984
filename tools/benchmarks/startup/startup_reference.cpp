// The least a Qt Quick application does before its first frame: one window with one rectangle.
// With --report-first-frame it prints "first frame" when the window has shown its first frame, and
// ends; bench_startup compares the app's start with this one's.

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const bool report = app.arguments().contains(QStringLiteral("--report-first-frame"));
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick\n"
                    "Window { width: 390; height: 844; visible: true\n"
                    "    Rectangle { anchors.fill: parent; color: \"white\" } }\n");
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    if (report) {
        QObject::connect(window, &QQuickWindow::frameSwapped, &app, [] {
            std::puts("first frame");
            std::fflush(stdout);
            QGuiApplication::exit(0);
        }, Qt::SingleShotConnection);
    }
    return QGuiApplication::exec();
}
