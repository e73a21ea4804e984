#pragma once

class AccountErasure;
class DocumentDatabase;
class LocalFileStorage;

// A deleted rider's posts go with their pictures and the comments under them; so do the post
// pictures the rider uploaded that outlived their posts (a moderator's removal from before files went
// along, a clean-up step that failed). The rider's likes leave everybody else's posts and short
// videos (their counts follow). The short videos themselves belong to the video side
// (LocalMediaErasure.h), the rider's comments elsewhere to the comments (LocalCommentErasure.h). The
// clients must outlive the step.
void registerLocalFeedErasure(AccountErasure &erasure, DocumentDatabase &database, LocalFileStorage &files);
