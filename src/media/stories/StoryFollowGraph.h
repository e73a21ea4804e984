#pragma once

#include <QString>
#include <qcorotask.h>

#include <memory>

// The part of the follow graph that the story viewer needs, for the signed-in rider. Failures of
// the backend reach the caller unchanged.
class StoryFollowGraph
{
public:
    virtual ~StoryFollowGraph() = default;

    // Whether the signed-in rider follows `targetUid`; false when nobody is signed in.
    virtual QCoro::Task<bool> isFollowing(QString targetUid) = 0;
    virtual QCoro::Task<> follow(QString targetUid) = 0;
    virtual QCoro::Task<> unfollow(QString targetUid) = 0;

    // The app's social graph.
    static std::shared_ptr<StoryFollowGraph> social();
};
