#include "ChatTextLimit.h"

#include "text/Graphemes.h"

QString ChatTextLimit::cut(const QString &text, int limit)
{
    // Fewer code units than the limit cannot hold more characters.
    if (text.size() <= limit || Graphemes::count(text) <= limit)
        return text;
    return Graphemes::left(text, limit);
}

#include "moc_ChatTextLimit.cpp"
