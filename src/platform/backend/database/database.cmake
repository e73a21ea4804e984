# The document database: its interface and the embedded local implementation.
target_sources(quillmere_platform PRIVATE
    backend/DocumentDatabase.h
)
