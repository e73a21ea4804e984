#pragma once

#include <QString>

// The backend configuration resource ("GoogleService-Info.plist" among the app's resources). The
// app configures the backend only when it is present; its OAuth client identifier configures the
// Google sign-in.
class BackendConfiguration
{
public:
    // Missing: not configured.
    BackendConfiguration() = default;

    // Reads the property list at `path`; a missing file gives a configuration that is not
    // configured. A present file counts as configured even when it holds no client identifier,
    // as the app checks only for the resource.
    static BackendConfiguration fromFile(const QString &path);
    // Configured without a file (the local backend's runs and tests).
    static BackendConfiguration configured(QString googleClientId);

    bool isConfigured() const { return m_configured; }
    // The value under "CLIENT_ID"; empty when there is none.
    const QString &googleClientId() const { return m_googleClientId; }

private:
    bool m_configured = false;
    QString m_googleClientId;
};
