/*
 * Holds the bio draft and signals only real changes, leaving character counting and cutting to
 * Graphemes.
 */
#include "BioDraft.h"

#include "text/Graphemes.h"

void BioDraft::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

void BioDraft::setLimit(int limit)
{
    if (m_limit == limit)
        return;
    m_limit = limit;
    Q_EMIT limitChanged();
}

int BioDraft::count() const
{
    return Graphemes::count(m_text);
}

QString BioDraft::edit(const QString &text)
{
    // At the limit, typing one more character at the end cuts back to the same draft and emits no
    // textChanged(). The returned text is then the only way the editor learns of the cut.
    setText(Graphemes::count(text) > m_limit ? Graphemes::left(text, m_limit) : text);
    return m_text;
}

QString BioDraft::savedText() const
{
    return m_text.trimmed();
}

#include "moc_BioDraft.cpp"
