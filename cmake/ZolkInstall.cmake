# Installation: headers under include/zolk/, the libraries under lib/, a CMake package and zolk.pc.
include(CMakePackageConfigHelpers)

get_property(zolk_install_targets GLOBAL PROPERTY ZOLK_INSTALL_TARGETS)
install(TARGETS ${zolk_install_targets} zolk EXPORT zolkTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT zolkTargets NAMESPACE zolk:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zolk)

foreach(dir include/zolk platform zolk)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zolk/${dir}
    FILES_MATCHING PATTERN "*.h")
endforeach()

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/zolkConfig.cmake.in
  ${PROJECT_BINARY_DIR}/zolkConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zolk)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zolkConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zolkConfig.cmake ${PROJECT_BINARY_DIR}/zolkConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zolk)

# Static archives in link order, highest layer first, for pkg-config users.
set(zolk_pc_libs "")
foreach(t ${zolk_install_targets})
  list(PREPEND zolk_pc_libs "-l${t}")
endforeach()
list(JOIN zolk_pc_libs " " zolk_pc_libs)
configure_file(${PROJECT_SOURCE_DIR}/cmake/zolk.pc.in ${PROJECT_BINARY_DIR}/zolk.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zolk.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
