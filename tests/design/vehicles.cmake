# Tests of this part of the design module.
quillmere_add_test(design_vehicle_category_test
    SOURCES VehicleCategoryTest.cpp
    LIBRARIES quillmere_design quillmere_platform_testing)
quillmere_link_qml_modules(design_vehicle_category_test MODULES quillmere_design)
