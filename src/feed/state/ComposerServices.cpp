/*
 * Fills each slot with the services made by the offered function, or with a fallback that cannot
 * measure movies, so that a slot is never empty.
 */
#include "ComposerServices.h"

#include "FeedRepositoryError.h"

namespace {

class NoComposer final : public ComposerServices
{
public:
    QCoro::Task<qint64> durationSeconds(QString) override
    {
        throw FeedRepositoryError::unreadableMedia();
        // Never reached, but it makes this a coroutine: the exception travels in the task to
        // whoever awaits it.
        co_return 0;
    }
    QCoro::Task<QString> compressToMP4(QString filePath) override { co_return filePath; }
    void clearPublishedDraft(const QString &, quint64) override {}
};

std::function<std::unique_ptr<ComposerServices>()> &offeredComposer()
{
    static std::function<std::unique_ptr<ComposerServices>()> make;
    return make;
}

} // namespace

ComposerServiceSlot::ComposerServiceSlot()
{
    install(offeredComposer() ? offeredComposer()() : nullptr);
}

void ComposerServiceSlot::offerDefault(std::function<std::unique_ptr<ComposerServices>()> make)
{
    offeredComposer() = std::move(make);
}

ComposerServiceSlot::~ComposerServiceSlot() = default;

void ComposerServiceSlot::install(std::unique_ptr<ComposerServices> services)
{
    // current() dereferences this pointer, so null must not be stored.
    m_current = services ? std::move(services) : std::make_unique<NoComposer>();
}
