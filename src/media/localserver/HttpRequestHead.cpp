/*
 * Turns the text of a request head into a method, a target, a version flag and a list of fields,
 * or into nothing when a line breaks the rules. parse walks the lines as views into the caller's
 * bytes and copies out what it keeps. Fields stay in the order sent, repeats included, and lookups
 * scan them ignoring case.
 */
#include "HttpRequestHead.h"

namespace {

// Used for the method and for field names alike; empty text is refused.
bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && QByteArrayView("!#$%&'*+-.^_`|~").indexOf(c) < 0)
            return false;
    }
    return true;
}

} // namespace

QByteArray HttpRequestHead::value(QByteArrayView name) const
{
    for (const auto &[field, text] : headers) {
        if (field.compare(name, Qt::CaseInsensitive) == 0)
            return text;
    }
    return {};
}

// Tells a field sent empty from one not sent, which value cannot do.
bool HttpRequestHead::has(QByteArrayView name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::optional<HttpRequestHead> HttpRequestHead::parse(QByteArrayView lines)
{
    HttpRequestHead head;
    bool first = true;
    for (QByteArrayView rest = lines; !rest.isEmpty();) {
        const qsizetype end = rest.indexOf('\n');
        // A last line without a line break is taken as well, and lines may end in "\r\n" or "\n".
        QByteArrayView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (first) {
            first = false;
            // Splitting at the first and last space turns "GET /a?b=1 HTTP/1.1" into "GET",
            // "/a?b=1" and "HTTP/1.1". Further spaces land in the target and are refused below.
            const qsizetype space = line.indexOf(' ');
            const qsizetype last = line.lastIndexOf(' ');
            if (space <= 0 || last == space)
                return std::nullopt;
            head.method = line.first(space).toByteArray();
            head.target = line.sliced(space + 1, last - space - 1).toByteArray();
            const QByteArrayView version = line.sliced(last + 1);
            if (!isToken(head.method) || !head.target.startsWith('/') || head.target.contains(' '))
                return std::nullopt;
            if (version != "HTTP/1.1" && version != "HTTP/1.0")
                return std::nullopt;
            head.http10 = version == "HTTP/1.0";
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        // A field folded onto the next line, or a name with spaces, is refused (a request smuggled
        // past another reader starts that way).
        if (colon <= 0 || !isToken(line.first(colon)))
            return std::nullopt;
        head.headers.append({line.first(colon).toByteArray(), line.sliced(colon + 1).trimmed().toByteArray()});
    }
    // Still set only when the input was empty.
    if (first)
        return std::nullopt;
    return head;
}
