#pragma once

#include "FeedSearchResults.h"

#include "data/records/FeedItem.h"

#include "core/Cancellation.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

// The state of the feed's search sheet: the query, the rows of "searchCommunityFeed", and opening
// a row. A search waits 0.4 s after the last change of the query, so only what the rider stopped
// typing at is sent, and only the newest query's answer fills the rows. Choosing a rider or an item
// is handed to the presenter through the signals; the sheet changes no feed state. One model per
// presentation of the sheet; main thread only.
class FeedSearchModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The feed screen makes one for each presentation of its search sheet.")
    // What the rider typed; empty at first.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(FeedSearchResults *results READ results CONSTANT)
    // A search request or a document read runs.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The error toast's text; empty when none. The toast clears it.
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
    // "Keine Treffer." shows: a query of two characters or more whose answer came, no rows, nothing
    // running, no error. (Not while the pause before sending runs: it would flash while typing.)
    Q_PROPERTY(bool showsNoResults READ showsNoResults NOTIFY showsNoResultsChanged)

public:
    // The pause after the last keystroke before a query is sent.
    static constexpr qint64 debounceMs = 400;
    // A query shorter than this (spaces and tabs at its ends not counted) is not sent.
    static constexpr int minimumLength = 2;
    // The longest query sent, in characters as a reader counts them.
    static constexpr int maximumLength = 80;

    explicit FeedSearchModel(QObject *parent = nullptr);
    ~FeedSearchModel() override;

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    FeedSearchResults *results() { return &m_results; }
    bool busy() const { return m_searching > 0 || m_opening > 0; }
    QString message() const { return m_message; }
    void setMessage(const QString &message);
    bool showsNoResults() const;

    // The sheet closed: a running search ends without a word; a running read goes on.
    void cancelSearch();
    // A row's button: a rider goes to the presenter at once; a short video or a post is read and
    // handed over unless it is gone or hidden by a moderator; rows of other kinds do nothing.
    Q_INVOKABLE void openRow(int row);
    // Reads the document of `hit` and hands it over; the work outlives the sheet.
    QCoro::Task<> open(FeedSearchHit hit);

Q_SIGNALS:
    void queryChanged();
    void busyChanged();
    void messageChanged();
    void showsNoResultsChanged();
    // The rider chose the rider with `uid`.
    void userChosen(const QString &uid);
    // The rider chose a short video or a post.
    void itemChosen(const FeedItem &item);
    // The sheet should close.
    void closeRequested();

private:
    static QCoro::Task<> runSearch(QPointer<FeedSearchModel> self, QString query, CancellationToken token);
    static QCoro::Task<> runOpen(QPointer<FeedSearchModel> self, FeedSearchHit hit);
    void changeBusy(int &counter, int delta);
    void updateShowsNoResults();

    QString m_query;
    FeedSearchResults m_results;
    int m_searching = 0;
    int m_opening = 0;
    // The query is long enough and its answer has not come yet.
    bool m_pending = false;
    QString m_message;
    bool m_showsNoResults = false;
    CancellationSource m_search;
};
