/*
 * Fetches the update announcement and turns it into the three properties the screens bind to. A
 * check reads the document, has readUpdateNotice judge it, and hands the result to publish, which
 * alone sets the notice and the lock. The setters emit only on a real change, so a repeated check
 * with the same answer does not disturb the bindings.
 */
#include "UpdateNoticeViewModel.h"

#include "Platform.h"
#include "backend/DocumentDatabase.h"
#include "device/Settings.h"
#include "device/UrlOpener.h"

#include <exception>

namespace {

QCoro::Task<std::optional<QVariantMap>> readAnnouncement()
{
    try {
        const DocumentSnapshot snapshot =
            co_await Platform::current().backend().database->getDocument(DocumentPath(QStringLiteral("appConfig"), QStringLiteral("ios")));
        if (!snapshot.exists || snapshot.data.isEmpty())
            co_return std::nullopt;
        co_return snapshot.data;
    } catch (const std::exception &) {
        // An unreachable announcement is no announcement: the app stays as it is.
        co_return std::nullopt;
    }
}

} // namespace

UpdateNoticeViewModel::UpdateNoticeViewModel(QObject *parent) : QObject(parent)
{
}

void UpdateNoticeViewModel::setShowing(bool showing)
{
    if (m_isShowing == showing)
        return;
    m_isShowing = showing;
    Q_EMIT isShowingChanged();
}

QUrl UpdateNoticeViewModel::fallbackUrl()
{
    const QString configured = Platform::current().settings().text(fallbackUrlKey).value_or(defaultFallbackUrl);
    return QUrl(configured, QUrl::StrictMode);
}

QCoro::Task<> UpdateNoticeViewModel::check()
{
    return checkOn(QPointer<UpdateNoticeViewModel>(this));
}

void UpdateNoticeViewModel::startCheck()
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being awaited.
    checkOn(QPointer<UpdateNoticeViewModel>(this));
}

QCoro::Task<> UpdateNoticeViewModel::checkOn(QPointer<UpdateNoticeViewModel> self)
{
    if (!self || !Platform::current().backend().configured)
        co_return;
    const InstalledVersion installed = InstalledVersion::current();
    const std::optional<QVariantMap> document = co_await readAnnouncement();
    // The view model may have been destroyed during the read, so the guarded pointer is tested
    // again. A missing document also stops here and keeps the earlier notice, whereas a document
    // without a newer version goes on to publish and clears it.
    if (!self || !document)
        co_return;
    self->publish(readUpdateNotice(*document, installed, fallbackUrl()));
}

void UpdateNoticeViewModel::publish(std::optional<UpdateNotice> notice)
{
    if (!notice) {
        // Lock and alert go down before the notice is cleared, so neither is left up with nothing
        // to show.
        setMustUpdate(false);
        setShowing(false);
        setNotice(std::nullopt);
        return;
    }
    // Both values are taken before the notice is moved away. The notice is then set first, so
    // handlers of the later signals already find it.
    const bool mandatory = notice->mandatory;
    const QString token = notice->token();
    setNotice(std::move(notice));
    if (mandatory) {
        setMustUpdate(true);
        setShowing(false);
        return;
    }
    setMustUpdate(false);
    if (Platform::current().settings().text(dismissedKey) != token)
        setShowing(true);
}

void UpdateNoticeViewModel::dismiss()
{
    // Only this path stores the token; closing through setShowing(false) alone lets the next check
    // raise the alert again.
    if (m_notice && !m_notice->mandatory)
        Platform::current().settings().setValue(dismissedKey, m_notice->token());
    setShowing(false);
}

bool UpdateNoticeViewModel::openDownload() const
{
    if (!m_notice || m_notice->url.isEmpty())
        return false;
    return Platform::current().urlOpener().open(m_notice->url);
}

void UpdateNoticeViewModel::setNotice(std::optional<UpdateNotice> notice)
{
    if (m_notice == notice)
        return;
    m_notice = std::move(notice);
    Q_EMIT noticeChanged();
}

void UpdateNoticeViewModel::setMustUpdate(bool mustUpdate)
{
    if (m_mustUpdate == mustUpdate)
        return;
    m_mustUpdate = mustUpdate;
    Q_EMIT mustUpdateChanged();
}

#include "moc_UpdateNoticeViewModel.cpp"
