# Tests of the repair tab's state and the wrong-entry report (paths relative to tests/repair/).
quillmere_add_test(repair_view_model_test
    SOURCES RepairViewModelTest.cpp ScriptedRepair.cpp ScriptedRepair.h
    LIBRARIES quillmere_repair quillmere_platform_testing)
quillmere_add_test(repair_feedback_test
    SOURCES RepairFeedbackTest.cpp
    LIBRARIES quillmere_repair quillmere_platform_testing)
# The scripted repository comes with the view model's test: the folder links into one executable.
quillmere_add_test(repair_qml_test
    SOURCES RepairQmlTest.cpp
    LIBRARIES quillmere_repair quillmere_platform_testing quillmere_screen_testing)
quillmere_link_qml_modules(repair_qml_test MODULES quillmere_design quillmere_safety quillmere_accounts quillmere_pickers quillmere_assistant quillmere_repair)
