#include "StoryFollowGraph.h"

#include "state/SocialRepository.h"

namespace {

// The feed's social repository, the one place of the app that writes follows.
class SocialFollowGraph final : public StoryFollowGraph
{
public:
    QCoro::Task<bool> isFollowing(QString targetUid) override { return readFollowing(std::move(targetUid)); }
    QCoro::Task<> follow(QString targetUid) override { return SocialRepository().follow(std::move(targetUid)); }
    QCoro::Task<> unfollow(QString targetUid) override { return SocialRepository().unfollow(std::move(targetUid)); }

private:
    static QCoro::Task<bool> readFollowing(QString targetUid)
    {
        const QSet<QString> following = co_await SocialRepository().getFollowingUids();
        co_return following.contains(targetUid);
    }
};

} // namespace

std::shared_ptr<StoryFollowGraph> StoryFollowGraph::social()
{
    return std::make_shared<SocialFollowGraph>();
}
