# The weekly suggestion: its state, the form's rules and its screen
# (paths relative to src/assistant/).
list(APPEND ASSISTANT_SOURCES
    wish/AiWishForm.cpp wish/AiWishForm.h
    wish/AiWishViewModel.cpp wish/AiWishViewModel.h
    wish/WishViews.cpp
)
list(APPEND ASSISTANT_QML
    wish/qml/AiWishView.qml
)
