# The browser component of the class library (over the visual half).
if(TARGET tess_classlib_ui)
  tess_library(tess_classlib_web
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/WebBrowser.cpp
    DEPS tess_classlib_ui tess_web tess_webview tess_win)
endif()
