# The drafts per account and the temporary movies: append to COMPOSER_SOURCES (paths relative to
# src/composer/).
list(APPEND COMPOSER_SOURCES
    drafts/ComposerDraft.cpp drafts/ComposerDraft.h
    drafts/DraftClears.cpp drafts/DraftClears.h
    drafts/ComposerFolders.cpp drafts/ComposerFolders.h
    drafts/DraftDisk.cpp drafts/DraftDisk.h
    drafts/DraftFileWriter.cpp drafts/DraftFileWriter.h
    drafts/OwnerOnlyFiles.cpp drafts/OwnerOnlyFiles.h
    drafts/PendingEdit.cpp drafts/PendingEdit.h
    drafts/TemporaryMovies.cpp drafts/TemporaryMovies.h)
