/*
 * Appends the address, then returns the answer the test set.
 */
#include "RecordingUrlOpener.h"

bool RecordingUrlOpener::handOver(const QUrl &url)
{
    m_opened.append(url);
    return m_accepted;
}
