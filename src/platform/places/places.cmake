# Points of interest: the place-search interface, the desktop's search over the station file the app
# ships, and that file, read as ":/places/stations.json".
target_sources(quillmere_platform PRIVATE
    places/LocalPlaceSearch.cpp places/LocalPlaceSearch.h
    places/PlaceSearch.h
    places/StationDirectory.cpp places/StationDirectory.h
)
qt_add_resources(quillmere_platform quillmere_places
    PREFIX "/places"
    BASE "${PROJECT_SOURCE_DIR}/resources/places"
    FILES "${PROJECT_SOURCE_DIR}/resources/places/stations.json"
)
