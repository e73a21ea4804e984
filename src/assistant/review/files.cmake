# The review of the weekly suggestions: its state, its list and its screen (paths relative to
# src/assistant/).
list(APPEND ASSISTANT_SOURCES
    review/AiWishItemList.cpp review/AiWishItemList.h
    review/AiWishReviewViewModel.cpp review/AiWishReviewViewModel.h
)
list(APPEND ASSISTANT_QML
    review/qml/AiWishReviewView.qml
)
