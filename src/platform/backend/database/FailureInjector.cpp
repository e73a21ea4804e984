/*
 * Keeps a list of armed failures and hands them out to matching operations. `add` arms one, `take`
 * spends one use of the first that fits and returns the error for the caller to act on, and
 * `clear` drops the rest.
 */
#include "FailureInjector.h"

#include "DatabaseError.h"

#include "backend/local/InjectedFailures.h"

namespace {

bool matchesFrom(QStringView pattern, QStringView path)
{
    while (!pattern.isEmpty()) {
        if (pattern.front() == QLatin1Char('*')) {
            const QStringView rest = pattern.mid(1);
            // The star takes 0, 1, ... characters, but never a "/".
            for (qsizetype taken = 0; taken <= path.size(); ++taken) {
                if (matchesFrom(rest, path.mid(taken)))
                    return true;
                if (taken < path.size() && path.at(taken) == QLatin1Char('/'))
                    return false;
            }
            return false;
        }
        if (path.isEmpty() || pattern.front() != path.front())
            return false;
        pattern = pattern.mid(1);
        path = path.mid(1);
    }
    return path.isEmpty();
}

} // namespace

void FailureInjector::add(DatabaseOperation operation, const QString &pathPattern, BackendCode code, int count)
{
    // Keeps `remaining` at 1 or more, so the countdown in `take` reaches zero.
    if (count > 0)
        m_armed.append({operation, pathPattern, code, count});
}

std::optional<BackendError> FailureInjector::take(DatabaseOperation operation, const QString &path)
{
    for (auto it = m_armed.begin(); it != m_armed.end(); ++it) {
        if (it->operation != operation || !matches(it->pattern, path))
            continue;
        // Copied first, because erasing the entry invalidates `it`.
        const BackendCode code = it->code;
        if (--it->remaining == 0)
            m_armed.erase(it);
        // The client's own description of such a failure, as a rider of the hosted backend sees it.
        return databaseError(code, describeBackendCode(code));
    }
    return std::nullopt;
}

void FailureInjector::clear()
{
    m_armed.clear();
}

bool FailureInjector::matches(const QString &pattern, const QString &path)
{
    return matchesFrom(pattern, path);
}
