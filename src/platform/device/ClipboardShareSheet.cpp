/*
 * Shares text through one clipboard write, without expiry or local-only limit.
 */
#include "ClipboardShareSheet.h"

#include "Clipboard.h"

ShareSheet::Outcome ClipboardShareSheet::shareText(const QString &text)
{
    m_clipboard.setText(text);
    return Outcome::Copied;
}
