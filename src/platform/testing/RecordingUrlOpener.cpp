#include "RecordingUrlOpener.h"

bool RecordingUrlOpener::open(const QUrl &url)
{
    m_opened.append(url);
    return m_accepted;
}
