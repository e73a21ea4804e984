# The embedded backend's assistant functions (paths relative to src/assistant/).
list(APPEND ASSISTANT_SOURCES
    localserver/LocalAssistantChats.cpp localserver/LocalAssistantChats.h
    localserver/LocalAssistantErasure.cpp localserver/LocalAssistantErasure.h
    localserver/LocalAssistantFunctions.cpp localserver/LocalAssistantFunctions.h
    localserver/LocalAssistantLimits.h
    localserver/LocalAssistantReplies.cpp localserver/LocalAssistantReplies.h
    localserver/LocalAssistantUsage.cpp localserver/LocalAssistantUsage.h
    localserver/LocalRepairRetrieval.cpp localserver/LocalRepairRetrieval.h
    localserver/RepairWordForms.cpp localserver/RepairWordForms.h
    localserver/LocalWishFunctions.cpp localserver/LocalWishFunctions.h
    localserver/LocalWishStatus.cpp localserver/LocalWishStatus.h
    localserver/LocalWishStore.cpp localserver/LocalWishStore.h
    localserver/WishAssessment.cpp localserver/WishAssessment.h
    localserver/WishCalendar.cpp localserver/WishCalendar.h
)
