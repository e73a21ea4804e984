#pragma once

#include "core/Cancellation.h"

#include <QList>
#include <QString>
#include <qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

// A search for points of interest in a map region, as a phone's map service offers it.
struct PlaceSearchRequest
{
    // Natural language ("Ladestation", "petrol station").
    QString query;
    double centerLatitude = 0;
    double centerLongitude = 0;
    double latitudeSpan = 0;
    double longitudeSpan = 0;
};

// One place found, with the parts of its address the service knows.
struct PlaceResult
{
    std::optional<QString> name;
    std::optional<QString> thoroughfare;
    std::optional<QString> subThoroughfare;
    std::optional<QString> postalCode;
    std::optional<QString> locality;
    double latitude = 0;
    double longitude = 0;
};

// The service could not answer (no network, a refused request).
class PlaceSearchFailed : public std::exception
{
public:
    const char *what() const noexcept override { return "the place search failed"; }
};

// Answers in the service's own order; throws OperationCancelled when the token is cancelled before
// the answer and PlaceSearchFailed when there is none.
class PlaceSearch
{
public:
    virtual ~PlaceSearch() = default;
    virtual QCoro::Task<QList<PlaceResult>> search(PlaceSearchRequest request, CancellationToken token) = 0;
};

// The place search of the installed platform: the station file on the desktop, unless a test or the
// screen renderer put another in its place. Process-wide, created on first use.
class PlaceSearchService
{
public:
    PlaceSearchService();
    ~PlaceSearchService();

    PlaceSearch &search() { return *m_search; }
    void replace(std::unique_ptr<PlaceSearch> search) { m_search = std::move(search); }

    // The installed platform's service.
    static PlaceSearchService &current();

private:
    std::unique_ptr<PlaceSearch> m_search;
};
