#pragma once

// Puts the comment sheet into the feed screen's "comments" slot. Called once at start-up.
void provideCommentViews();
