include(CMakePackageConfigHelpers)

set(package_folder ${CMAKE_INSTALL_LIBDIR}/cmake/KIVLaminicMathematics)
set(header_folder ${CMAKE_INSTALL_INCLUDEDIR}/KIVLaminicMathematics)

get_property(header_folders GLOBAL PROPERTY KIV_HEADER_FOLDERS)
list(TRANSFORM header_folders APPEND /)
install(DIRECTORY ${header_folders} DESTINATION ${header_folder} FILES_MATCHING PATTERN *.h)

install(TARGETS KIVLaminicMathematics EXPORT package INCLUDES DESTINATION ${header_folder})
install(EXPORT package NAMESPACE KIV:: FILE KIVLaminicMathematicsConfig.cmake DESTINATION ${package_folder})

write_basic_package_version_file(KIVLaminicMathematicsConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KIVLaminicMathematicsConfigVersion.cmake DESTINATION ${package_folder})
