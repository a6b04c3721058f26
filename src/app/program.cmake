# The main window's unit and the program itself (built with the visual class library).
if(TARGET tess_classlib_web)
  tess_library(tess_app_mainform
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/frmMain.cpp ${CMAKE_CURRENT_LIST_DIR}/memberLogin.cpp
            ${CMAKE_CURRENT_LIST_DIR}/fileUnit.cpp
            ${CMAKE_CURRENT_LIST_DIR}/localVideo.cpp ${CMAKE_CURRENT_LIST_DIR}/playVideo.cpp
            ${CMAKE_CURRENT_LIST_DIR}/transUnit.cpp ${CMAKE_CURRENT_LIST_DIR}/translator.cpp
            ${CMAKE_CURRENT_LIST_DIR}/catalogue.cpp ${CMAKE_CURRENT_LIST_DIR}/courseSite.cpp
            ${CMAKE_CURRENT_LIST_DIR}/textTranslation.cpp ${CMAKE_CURRENT_LIST_DIR}/subtitleFiles.cpp
            ${CMAKE_CURRENT_LIST_DIR}/download.cpp ${CMAKE_CURRENT_LIST_DIR}/docTranslation.cpp
            ${CMAKE_CURRENT_LIST_DIR}/glossaryEditor.cpp ${CMAKE_CURRENT_LIST_DIR}/docCrawl.cpp
            ${CMAKE_CURRENT_LIST_DIR}/dataTools.cpp
    DEPS tess_playback tess_unicode_ui tess_classlib_web tess_classlib_ui tess_classlib tess_app_toolkit tess_app_subtitles tess_skin tess_program_skin tess_database tess_web tess_win tess_rtl
    PKG cpp-httplib)

  add_executable(tessivo ${CMAKE_CURRENT_LIST_DIR}/tessivo.cpp)
  target_link_libraries(tessivo PRIVATE tess_app_mainform tess_display)
endif()
