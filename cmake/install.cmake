# The window's artwork, installation and the Debian package (make deb).
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/artwork.cmake)
include(${PROJECT_SOURCE_DIR}/tools/make-artwork.cmake)

veltrano_add_artwork(veltrano_form)

set(VELTRANO_MAKER_NAME "Sorvani" CACHE STRING "Maker's name in the package metadata")

if(TARGET veltrano)
    install(TARGETS veltrano RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT veltrano_runtime)
endif()

# Desktop integration: its own component, so tests can lay it out without the program built.
set(_veltrano_res ${PROJECT_SOURCE_DIR}/resources)
install(FILES ${_veltrano_res}/linux/veltrano.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT veltrano_desktop)
install(FILES ${_veltrano_res}/linux/io.example.Veltrano.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT veltrano_desktop)
foreach(size 16 32 48 64 128 256)
    if(size EQUAL 64)
        set(_veltrano_icon ${_veltrano_res}/icon.png)
    else()
        set(_veltrano_icon ${_veltrano_res}/icon-${size}.png)
    endif()
    install(FILES ${_veltrano_icon} RENAME veltrano.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            COMPONENT veltrano_desktop)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veltrano)
set(CPACK_PACKAGE_VENDOR "${VELTRANO_MAKER_NAME}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "${VELTRANO_MAKER_NAME} <${VELTRANO_CONTACT_ADDRESS}>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${VELTRANO_OFFICIAL_HOST}/")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Veltrano carries its articles in a database inside the program. Read the\ntitles newest first, narrow them by a keyword or a category, and read an\narticle by clicking its title.")
# Libraries come from dpkg-shlibdeps; the CJK fonts the window's texts are drawn in it cannot see.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk")
include(CPack)
