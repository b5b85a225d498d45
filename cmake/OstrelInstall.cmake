# What `cmake --install BUILD --prefix DIR` puts where: programs in DIR/bin,
# every shared library in DIR/lib (the program's "../lib", where the host
# loads the plug-in and server libraries from and where the install's sibling
# libraries are looked up; the RPATH $ORIGIN/../lib lets programs and
# libraries find each other there), and the demonstration bench in
# DIR/share/ostrel.
set(ostrel_programs ostrel-tool epm-server onewire-sim)
set(ostrel_libraries
  ostrel_common ostrel_records ostrel_production ostrel_portal_cache ibfs32 morlix korvidmanager)
if(OSTREL_GUI)
  list(APPEND ostrel_programs ostrel-host)
  list(APPEND ostrel_libraries ostrel_plugin ostrel_tressik)
endif()
install(TARGETS ${ostrel_programs} RUNTIME DESTINATION bin)
install(TARGETS ${ostrel_libraries} LIBRARY DESTINATION lib)
install(FILES ${PROJECT_SOURCE_DIR}/platform/fpga/demo-bench.json DESTINATION share/ostrel)

# Installs this build into a temporary prefix and runs the programs from
# there.
add_test(NAME install_tree
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DOSTREL_GUI=${OSTREL_GUI}
    -P ${PROJECT_SOURCE_DIR}/cmake/CheckInstall.cmake)
set_tests_properties(install_tree PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS unit)
