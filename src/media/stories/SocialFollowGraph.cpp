#include "StoryFollowGraph.h"

#include "SocialRepository.h"

namespace {

// The feed's social repository, the one place of the app that writes follows.
class SocialFollowGraph final : public StoryFollowGraph
{
public:
    QCoro::Task<bool> isFollowing(QString targetUid) override { return SocialRepository().isFollowing(std::move(targetUid)); }
    // Whether the edge was new or already there, the rider now follows (or no longer follows).
    QCoro::Task<> follow(QString targetUid) override { co_await SocialRepository().follow(std::move(targetUid)); }
    QCoro::Task<> unfollow(QString targetUid) override { co_await SocialRepository().unfollow(std::move(targetUid)); }
};

} // namespace

std::shared_ptr<StoryFollowGraph> StoryFollowGraph::social()
{
    return std::make_shared<SocialFollowGraph>();
}
