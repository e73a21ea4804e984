#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class DocumentDatabase;
class LocalFunctions;

// "searchCommunityFeed" on the embedded backend: a search over usernames, short-video captions and
// post texts for a signed-in caller. Every word of the query must begin a word of the searched text
// (case and a leading "#" or "@" do not count). Only what every rider may see is found: no hidden
// items, no shorts still in processing, no banned riders.
namespace LocalFeedSearch {

// The longest query the server reads, in characters as a reader counts them; longer ones are cut.
constexpr int maxQueryLength = 80;
// At most this many rows are answered.
constexpr int maxResults = 30;
// How many of the newest documents of each collection are searched.
constexpr int scannedPerCollection = 500;

// The words of `text` as the search compares them: lower-cased, split at anything but letters,
// digits and "_", so "#Simson-Treffen" gives "simson" and "treffen".
QStringList wordsOf(const QString &text);
// Every query word begins one of the text's words; a query without words matches nothing.
bool matches(const QStringList &queryWords, const QStringList &textWords);

void registerHandler(LocalFunctions &functions, DocumentDatabase &database);

} // namespace LocalFeedSearch
