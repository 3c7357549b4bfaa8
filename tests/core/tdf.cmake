# The TDF tests print trees with the tdfdump printer.
target_link_libraries(test_core_TDFNode_test PRIVATE tdf_printer)
