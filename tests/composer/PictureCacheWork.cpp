/*
 * Wraps a text in a job and awaits it through runInBackground.
 */
#include "PictureCacheWork.h"

#include "imagecache/BackgroundWork.h"

QCoro::Task<QString> textThroughPictureCacheWork(QString text)
{
    std::function<QString()> job = [text] { return text; };
    co_return co_await runInBackground(std::move(job));
}
