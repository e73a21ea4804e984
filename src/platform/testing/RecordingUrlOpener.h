#pragma once

#include "device/UrlOpener.h"

#include <QList>

// Records every address it is asked to open and answers as the test says (accepted by default).
class RecordingUrlOpener final : public UrlOpener
{
public:
    // Every address asked for, in order, also those answered with false.
    QList<QUrl> opened() const { return m_opened; }
    void setAnswer(bool accepted) { m_accepted = accepted; }

protected:
    bool handOver(const QUrl &url) override;

private:
    QList<QUrl> m_opened;
    bool m_accepted = true;
};
