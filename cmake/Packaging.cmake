# Installation layout, desktop integration and the Debian package.
#
# Under the prefix (/usr for the package):
#   lib/strataquill/            the program folder: strataquill, strataquill-cli,
#                               SQInstallHelper, SQUninstallHelper, setup-repository,
#                               SQRepository.mdb (made at installation), help/, Examples/
#   bin/strataquill, bin/strataquill-cli
#                               launchers that pick the repository (see launcher.sh.in)
#   share/strataquill/          NewSQRepository.mdb (the fresh, empty repository that
#                               setup-repository lays down), install-screen.json
#   share/applications/, share/icons/hicolor/scalable/apps/, share/mime/packages/
#   share/doc/strataquill/      README.md, LICENSE, THIRD-PARTY-NOTICES, copyright
#   lib/python3/dist-packages/strataquill/
#                               the Python package (when the module is built): the
#                               system's Python finds it there
#
# Components: Runtime holds every file; Setup runs setup-repository (and refreshes the
# desktop's MIME database) after a `cmake --install`. The package holds Runtime only;
# its postinst runs setup-repository.

set(SQ_PROGRAM_DIR "lib/strataquill")
set(SQ_DATA_DIR "share/strataquill")
set(SQ_DOC_DIR "share/doc/strataquill")
set(SQ_BIN_TO_PROGRAM "../lib/strataquill")
set(SQ_PROGRAM_TO_DATA "../../share/strataquill")
set(SQ_PACKAGE_PREFIX "/usr")
set(SQ_PROGRAM_PATH "${SQ_PACKAGE_PREFIX}/${SQ_PROGRAM_DIR}")
set(SQ_PACKAGING_DIR "${CMAKE_SOURCE_DIR}/packaging")
set(SQ_PACKAGING_OUT "${CMAKE_BINARY_DIR}/packaging")

# ---- the fresh repository, made by the command-line tool -------------------------
set(SQ_FRESH_REPOSITORY "${SQ_PACKAGING_OUT}/NewSQRepository.mdb")
add_custom_command(
  OUTPUT "${SQ_FRESH_REPOSITORY}"
  COMMAND "${CMAKE_COMMAND}" -E rm -f "${SQ_FRESH_REPOSITORY}"
  COMMAND strataquill-cli repo create "${SQ_FRESH_REPOSITORY}"
  DEPENDS strataquill-cli
  COMMENT "Making the empty model repository"
  VERBATIM)
add_custom_target(sq_fresh_repository ALL DEPENDS "${SQ_FRESH_REPOSITORY}")

# ---- generated scripts -----------------------------------------------------------
foreach(program strataquill strataquill-cli)
  set(SQ_PROGRAM ${program})
  configure_file("${SQ_PACKAGING_DIR}/launcher.sh.in" "${SQ_PACKAGING_OUT}/bin/${program}" @ONLY)
endforeach()
configure_file("${SQ_PACKAGING_DIR}/setup-repository.sh.in" "${SQ_PACKAGING_OUT}/setup-repository" @ONLY)
configure_file("${SQ_PACKAGING_DIR}/debian/postinst.in" "${SQ_PACKAGING_OUT}/debian/postinst" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
configure_file("${SQ_PACKAGING_DIR}/debian/postrm.in" "${SQ_PACKAGING_OUT}/debian/postrm" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# ---- Runtime -------------------------------------------------------------------------
install(TARGETS strataquill strataquill-cli SQInstallHelper SQUninstallHelper
        RUNTIME DESTINATION "${SQ_PROGRAM_DIR}" COMPONENT Runtime)
install(PROGRAMS "${SQ_PACKAGING_OUT}/setup-repository" DESTINATION "${SQ_PROGRAM_DIR}" COMPONENT Runtime)
install(PROGRAMS "${SQ_PACKAGING_OUT}/bin/strataquill" "${SQ_PACKAGING_OUT}/bin/strataquill-cli"
        DESTINATION bin COMPONENT Runtime)
install(DIRECTORY "${CMAKE_SOURCE_DIR}/doc/help/" DESTINATION "${SQ_PROGRAM_DIR}/help" COMPONENT Runtime)
install(DIRECTORY "${CMAKE_SOURCE_DIR}/examples/" DESTINATION "${SQ_PROGRAM_DIR}/Examples" COMPONENT Runtime)
install(FILES "${SQ_FRESH_REPOSITORY}" "${SQ_PACKAGING_DIR}/install-screen.json"
        DESTINATION "${SQ_DATA_DIR}" COMPONENT Runtime)
install(FILES "${SQ_PACKAGING_DIR}/strataquill.desktop" DESTINATION share/applications COMPONENT Runtime)
install(FILES "${SQ_PACKAGING_DIR}/strataquill.svg" DESTINATION share/icons/hicolor/scalable/apps COMPONENT Runtime)
install(FILES "${SQ_PACKAGING_DIR}/strataquill-mime.xml" DESTINATION share/mime/packages
        RENAME strataquill.xml COMPONENT Runtime)
install(FILES "${CMAKE_SOURCE_DIR}/README.md" "${CMAKE_SOURCE_DIR}/LICENSE" "${CMAKE_SOURCE_DIR}/THIRD-PARTY-NOTICES"
              "${SQ_PACKAGING_DIR}/debian/copyright"
        DESTINATION "${SQ_DOC_DIR}" COMPONENT Runtime)

if(TARGET sq_python)
  set(SQ_PYTHON_INSTALL_DIR "lib/python3/dist-packages/strataquill")
  install(TARGETS sq_python LIBRARY DESTINATION "${SQ_PYTHON_INSTALL_DIR}" COMPONENT Runtime)
  file(GLOB _sq_python_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/python/strataquill/*.py"
       "${CMAKE_SOURCE_DIR}/src/python/strataquill/*.pyi" "${CMAKE_SOURCE_DIR}/src/python/strataquill/py.typed")
  install(FILES ${_sq_python_files} DESTINATION "${SQ_PYTHON_INSTALL_DIR}" COMPONENT Runtime)
endif()

# ---- Setup: what the installer does once the files are there -------------------------
# A staged installation (DESTDIR) is not where the program will run: there the
# repository is set up by running setup-repository at the final place.
string(CONFIGURE [[
  set(_dir "${CMAKE_INSTALL_PREFIX}/@SQ_PROGRAM_DIR@")
  if(NOT "$ENV{DESTDIR}" STREQUAL "")
    message(STATUS "Staged installation: run ${_dir}/setup-repository once the files are in place")
  else()
    execute_process(COMMAND "${_dir}/setup-repository" RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "setup-repository failed (${_rc}); the previous repository is unchanged")
    endif()
    find_program(_update_mime update-mime-database)
    if(_update_mime)
      execute_process(COMMAND "${_update_mime}" "${CMAKE_INSTALL_PREFIX}/share/mime" OUTPUT_QUIET)
    endif()
    find_program(_update_desktop update-desktop-database)
    if(_update_desktop)
      execute_process(COMMAND "${_update_desktop}" -q "${CMAKE_INSTALL_PREFIX}/share/applications")
    endif()
  endif()
]] SQ_SETUP_CODE @ONLY)
install(CODE "${SQ_SETUP_CODE}" COMPONENT Setup)

# ---- Debian package: `cpack -G DEB` in the build folder -----------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME strataquill)
set(CPACK_PACKAGE_VENDOR "Ardelune")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Strataquill developers <strataquill@ardelune.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "borehole geophysics: view, process and export well logs")
set(CPACK_PACKAGE_DESCRIPTION
  "Strataquill loads the logs of one borehole (LAS files, delimited text, logging-system
raw data, sonic waveform files), shows them side by side as curves and images
against depth or time, derives new logs with interpretation methods (sonic,
spectral gamma, flowmeter, formation evaluation), and saves documents (*.stv) or
exports LAS, text and image tables. strataquill-cli runs every importer,
exporter and method without a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX "${SQ_PACKAGE_PREFIX}")
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Strataquill;Runtime;/")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link (Qt 6, SQLite, the C++ runtime) are found by
# dpkg-shlibdeps and added to these.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, hicolor-icon-theme")
if(TARGET sq_python)
  # The module is built for one Python version; pandas and Dask serve to_pandas() and
  # batch runs (strataquill-cli batch).
  math(EXPR _sq_next_minor "${Python_VERSION_MINOR} + 1")
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS
    ", python3 (>= ${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}), python3 (<< ${Python_VERSION_MAJOR}.${_sq_next_minor}), python3-numpy")
  string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", python3-pandas, python3-distributed")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${SQ_PACKAGING_OUT}/debian/postinst;${SQ_PACKAGING_OUT}/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)

# ---- test: an installation into a temporary prefix -----------------------------------
if(SQ_BUILD_TESTS)
  add_test(NAME install_layout
           COMMAND sh "${SQ_PACKAGING_DIR}/check-install.sh" "${CMAKE_BINARY_DIR}" "${CMAKE_SOURCE_DIR}")
  set_tests_properties(install_layout PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()
