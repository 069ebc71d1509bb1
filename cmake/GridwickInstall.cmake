# Install rules: `cmake --install` puts the programs, the solver library and
# its headers, and a package configuration with which another CMake project
# finds them: find_package(gridwick) and target_link_libraries(... gridwick::solver).
include_guard(GLOBAL)
include(CMakePackageConfigHelpers)

set(GRIDWICK_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/gridwick)

install(TARGETS gridwick_solver EXPORT gridwickTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/solver_library/include/gridwick
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS gridwick-solve RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET gridwick)
  install(TARGETS gridwick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(EXPORT gridwickTargets NAMESPACE gridwick:: DESTINATION ${GRIDWICK_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/gridwickConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/gridwickConfig.cmake
                              INSTALL_DESTINATION ${GRIDWICK_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/gridwickConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/gridwickConfig.cmake ${PROJECT_BINARY_DIR}/gridwickConfigVersion.cmake
        DESTINATION ${GRIDWICK_INSTALL_CMAKEDIR})
