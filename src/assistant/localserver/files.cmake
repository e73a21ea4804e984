# The embedded backend's assistant functions (paths relative to src/assistant/).
list(APPEND ASSISTANT_SOURCES
    localserver/LocalAssistantFunctions.cpp localserver/LocalAssistantFunctions.h
    localserver/LocalWishFunctions.cpp localserver/LocalWishFunctions.h
    localserver/LocalWishStore.cpp localserver/LocalWishStore.h
    localserver/WishAssessment.cpp localserver/WishAssessment.h
    localserver/WishCalendar.cpp localserver/WishCalendar.h
)
