#include "AssembledApp.h"

#include "Platform.h"

AppPlatform installAssembledApp(const QString &dataFolder, TestPlatform &devices)
{
    Platform::Services services;
    devices = fillTestDevices(services);
    AppBackendOptions options;
    options.passwordIterations = 1000;
    AppPlatform app = assembleAppPlatform(dataFolder, std::move(services), options);
    Platform::install(std::move(app.platform));
    return app;
}

void closeAssembledApp(AppPlatform &app)
{
    if (!Platform::isInstalled())
        return;
    app.videoHost.reset();
    app.pushes.reset();
    app.gifs.reset();
    app.documents.reset();
    Platform::uninstall();
}
