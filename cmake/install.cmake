# cmake --install <build> --prefix <prefix>: an installed copy that stands
# alone, laid out as GNUInstallDirs lays it out:
#   bin/                      the programs, snowplot among them
#   libexec/snowsuite/        the examples' forcing generators
#   share/snowsuite/plot/     snowplot's gnuplot scripts
#   share/snowsuite/python/   the Python package snowsuite
#   share/doc/snowsuite/      README.md, docs/ and examples/ as they lie in the
#                             source tree, so that every link between them works
#   include/snowsuite/        the model library's headers
#   lib/                      the model library (libsnowsuite_model.a and the
#                             libraries it is built on)
#   lib/cmake/snowsuite/      its CMake package: find_package(snowsuite) gives
#                             the target snowsuite::model
# The programs' --help names their page there; the examples' run scripts find
# the installed programs through examples/installed.sh.
set(SNOW_EXAMPLES_DIR ${CMAKE_INSTALL_DOCDIR}/examples)
set(SNOW_LIBEXEC_DIR ${CMAKE_INSTALL_LIBEXECDIR}/snowsuite)

install(TARGETS snowpoint snowbasin dtr pointtable basintable basinfulltable csv2forcing
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET snow2nc)
  install(TARGETS snow2nc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(PROGRAMS plot/snowplot DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES VERSION DESTINATION ${CMAKE_INSTALL_DATADIR}/snowsuite)
install(FILES plot/common.gp plot/point.gp plot/basin.gp plot/series.awk
        DESTINATION ${CMAKE_INSTALL_DATADIR}/snowsuite/plot)
install(TARGETS make_point_forcing make_basin_forcing RUNTIME DESTINATION ${SNOW_LIBEXEC_DIR})
install(DIRECTORY python/snowsuite DESTINATION ${CMAKE_INSTALL_DATADIR}/snowsuite/python
        PATTERN __pycache__ EXCLUDE)

install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY examples/point examples/basin examples/ensemble examples/coldeporte
        DESTINATION ${SNOW_EXAMPLES_DIR} USE_SOURCE_PERMISSIONS
        PATTERN out EXCLUDE PATTERN tests EXCLUDE PATTERN CMakeLists.txt EXCLUDE
        PATTERN "*.cpp" EXCLUDE PATTERN "*.hpp" EXCLUDE)
install(FILES examples/locate.sh DESTINATION ${SNOW_EXAMPLES_DIR})

# Where the programs are, seen from the installed examples.
file(RELATIVE_PATH SNOW_EXAMPLES_TO_BIN /prefix/${SNOW_EXAMPLES_DIR} /prefix/${CMAKE_INSTALL_BINDIR})
file(RELATIVE_PATH SNOW_EXAMPLES_TO_LIBEXEC /prefix/${SNOW_EXAMPLES_DIR} /prefix/${SNOW_LIBEXEC_DIR})
file(RELATIVE_PATH SNOW_EXAMPLES_TO_PYTHON /prefix/${SNOW_EXAMPLES_DIR}
     /prefix/${CMAKE_INSTALL_DATADIR}/snowsuite/python)
configure_file(examples/installed.sh.in ${CMAKE_BINARY_DIR}/installed.sh @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/installed.sh DESTINATION ${SNOW_EXAMPLES_DIR})

# The model library, for find_package(snowsuite) and snowsuite::model.
include(CMakePackageConfigHelpers)
set(SNOW_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/snowsuite)
install(TARGETS snowsuite_model snowmet snowio snowcore EXPORT snowsuiteTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY model/include/snowsuite DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT snowsuiteTargets NAMESPACE snowsuite:: DESTINATION ${SNOW_CMAKE_DIR})
configure_package_config_file(cmake/snowsuiteConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/snowsuiteConfig.cmake
                              INSTALL_DESTINATION ${SNOW_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/snowsuiteConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/snowsuiteConfig.cmake
              ${CMAKE_BINARY_DIR}/snowsuiteConfigVersion.cmake
        DESTINATION ${SNOW_CMAKE_DIR})
