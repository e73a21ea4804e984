#include "ComposerServices.h"

#include "FeedRepositoryError.h"

namespace {

class NoComposer final : public ComposerServices
{
public:
    QCoro::Task<qint64> durationSeconds(QString) override
    {
        throw FeedRepositoryError::unreadableMedia();
        co_return 0;
    }
    QCoro::Task<QString> compressToMP4(QString filePath) override { co_return filePath; }
    void clearDrafts(const QString &) override {}
};

} // namespace

ComposerServiceSlot::ComposerServiceSlot() : m_current(std::make_unique<NoComposer>()) {}

ComposerServiceSlot::~ComposerServiceSlot() = default;

void ComposerServiceSlot::install(std::unique_ptr<ComposerServices> services)
{
    m_current = services ? std::move(services) : std::make_unique<NoComposer>();
}
