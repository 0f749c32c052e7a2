# The release of the Windows build: Kelvo-<version>-x64.msi (wixl, from
# packaging/kelvo.wxs) and Kelvo-<version>-x64.zip with the same files, made
# in <build>/packaging with every build, so the tests install what ships.
# Target package-msi copies both into KELVO_DIST_DIR (scripts/package.sh).
find_program(KELVO_WIXL wixl REQUIRED)
set(KELVO_DIST_DIR ${PROJECT_SOURCE_DIR}/dist CACHE PATH "Where package-msi puts the MSI and the zip")

set(KELVO_PACKAGE_NAME Kelvo-${PROJECT_VERSION}-x64)
set(KELVO_PACKAGE_DIR ${CMAKE_BINARY_DIR}/packaging)
set(KELVO_STAGE_DIR ${KELVO_PACKAGE_DIR}/${KELVO_PACKAGE_NAME})
set(KELVO_MSI ${KELVO_PACKAGE_DIR}/${KELVO_PACKAGE_NAME}.msi)
set(KELVO_ZIP ${KELVO_PACKAGE_DIR}/${KELVO_PACKAGE_NAME}.zip)

# The installed files, in one folder: what the MSI installs and the zip holds.
set(stage_files ${KELVO_STAGE_DIR}/Kelvo.exe ${KELVO_STAGE_DIR}/kelvo-convert.exe
                ${KELVO_STAGE_DIR}/README.md ${KELVO_STAGE_DIR}/LICENSE.txt)
add_custom_command(OUTPUT ${stage_files} ${KELVO_PACKAGE_DIR}/kelvo.ico
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${KELVO_STAGE_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KELVO_STAGE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Kelvo> $<TARGET_FILE:kelvo-convert>
          ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE.txt ${KELVO_STAGE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/app/res/kelvo.ico ${KELVO_PACKAGE_DIR}
  DEPENDS Kelvo kelvo-convert ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE.txt
          ${PROJECT_SOURCE_DIR}/app/res/kelvo.ico
  COMMENT "Staging the files of ${KELVO_PACKAGE_NAME}")

# kelvo_msi(<output> <version>): the installer of the staged files under the
# given product version. The tests build an older one from the same source.
function(kelvo_msi output version)
  file(RELATIVE_PATH stage ${KELVO_PACKAGE_DIR} ${KELVO_STAGE_DIR})
  add_custom_command(OUTPUT ${output}
    COMMAND ${KELVO_WIXL} -a x64 -D Version=${version} -D Stage=${stage} -D Icon=kelvo.ico
            -o ${output} ${PROJECT_SOURCE_DIR}/packaging/kelvo.wxs
    WORKING_DIRECTORY ${KELVO_PACKAGE_DIR}
    DEPENDS ${stage_files} ${KELVO_PACKAGE_DIR}/kelvo.ico ${PROJECT_SOURCE_DIR}/packaging/kelvo.wxs
    COMMENT "Building ${output} (version ${version})")
endfunction()

kelvo_msi(${KELVO_MSI} ${PROJECT_VERSION})
add_custom_command(OUTPUT ${KELVO_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${KELVO_ZIP}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${KELVO_ZIP} --format=zip ${KELVO_PACKAGE_NAME}
  WORKING_DIRECTORY ${KELVO_PACKAGE_DIR}
  DEPENDS ${stage_files}
  COMMENT "Building ${KELVO_ZIP}")
add_custom_target(kelvo-package ALL DEPENDS ${KELVO_MSI} ${KELVO_ZIP})

add_custom_target(package-msi
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KELVO_DIST_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${KELVO_MSI} ${KELVO_ZIP} ${KELVO_DIST_DIR}
  DEPENDS kelvo-package
  COMMENT "Copying ${KELVO_PACKAGE_NAME}.msi and .zip into ${KELVO_DIST_DIR}")
