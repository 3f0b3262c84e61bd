# cmake --install <build> --prefix <prefix>: an installed copy that stands
# alone, laid out as GNUInstallDirs lays it out:
#   bin/                      the programs, snowplot among them
#   libexec/snowsuite/        the examples' forcing generators
#   lib/snowsuite/            the models' NetCDF writer (a module they load)
#   share/snowsuite/plot/     snowplot's gnuplot scripts
#   lib/python3.X/dist-packages/snowsuite
#                             the Python package with its extension, where
#                             Debian's /usr/bin/python3 finds it under the prefix
#                             (SNOW_PYTHON_INSTALL_DIR to put it elsewhere)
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
  # The models' NetCDF writer, loaded by them when a run asks for NetCDF.
  install(TARGETS snow_netcdf LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/snowsuite)
endif()
install(PROGRAMS plot/snowplot DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES VERSION DESTINATION ${CMAKE_INSTALL_DATADIR}/snowsuite)
install(FILES plot/common.gp plot/point.gp plot/basin.gp plot/series.awk
        DESTINATION ${CMAKE_INSTALL_DATADIR}/snowsuite/plot)
install(TARGETS make_point_forcing make_basin_forcing RUNTIME DESTINATION ${SNOW_LIBEXEC_DIR})
# Debian's Python looks in lib/python3/dist-packages under /usr and in
# lib/python3.X/dist-packages under /usr/local; the second serves any prefix
# with PYTHONPATH set, and /usr/local without.
if(NOT DEFINED SNOW_PYTHON_INSTALL_DIR)
  set(snow_python_minor 11)
  if(Python3_VERSION_MINOR)
    set(snow_python_minor ${Python3_VERSION_MINOR})
  else()
    execute_process(COMMAND /usr/bin/python3 -c "import sys; print(sys.version_info[1])"
                    OUTPUT_VARIABLE snow_found_minor OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE snow_python_status ERROR_QUIET)
    if(snow_python_status EQUAL 0 AND snow_found_minor)
      set(snow_python_minor ${snow_found_minor})
    endif()
  endif()
  set(SNOW_PYTHON_INSTALL_DIR lib/python3.${snow_python_minor}/dist-packages)
endif()
set(SNOW_PYTHON_INSTALL_DIR ${SNOW_PYTHON_INSTALL_DIR} CACHE STRING
    "Where cmake --install puts the Python package, under the prefix")
install(DIRECTORY python/snowsuite DESTINATION ${SNOW_PYTHON_INSTALL_DIR}
        PATTERN __pycache__ EXCLUDE PATTERN _version.py EXCLUDE PATTERN _install.py EXCLUDE)
if(TARGET snowsuite_python)
  install(TARGETS snowsuite_python LIBRARY DESTINATION ${SNOW_PYTHON_INSTALL_DIR}/snowsuite)
endif()
# The installed package's version and the way to the installed programs.
file(RELATIVE_PATH SNOW_PYTHON_TO_BIN /prefix/${SNOW_PYTHON_INSTALL_DIR}/snowsuite
     /prefix/${CMAKE_INSTALL_BINDIR})
file(WRITE ${CMAKE_BINARY_DIR}/python-install/_version.py "__version__ = \"${PROJECT_VERSION}\"\n")
file(WRITE ${CMAKE_BINARY_DIR}/python-install/_install.py
     "# Written by cmake --install: the programs of this copy, relative to the package.\n"
     "BINDIR = \"${SNOW_PYTHON_TO_BIN}\"\n")
install(FILES ${CMAKE_BINARY_DIR}/python-install/_version.py
              ${CMAKE_BINARY_DIR}/python-install/_install.py
        DESTINATION ${SNOW_PYTHON_INSTALL_DIR}/snowsuite)
install(FILES VERSION CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
     /prefix/${SNOW_PYTHON_INSTALL_DIR})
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
