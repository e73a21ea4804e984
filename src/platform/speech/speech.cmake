# Read-aloud: the interface, Qt Text to Speech behind it, and the recording test double.
target_sources(quillmere_platform PRIVATE
    speech/QtSpeechOutput.cpp speech/QtSpeechOutput.h
    speech/SpeechOutput.cpp speech/SpeechOutput.h
)
target_link_libraries(quillmere_platform PRIVATE Qt6::TextToSpeech)
target_sources(quillmere_platform_testing PRIVATE
    testing/RecordingSpeechOutput.cpp testing/RecordingSpeechOutput.h
)
