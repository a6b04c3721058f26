# The visual half of the class library: controls, forms, the application
# object, actions and the standard control wrappers.
tess_library(tess_classlib_ui
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Controls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ActnList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Forms.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExtCtrls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ComCtrls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StdCtrls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Menus.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Dialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Buttons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CheckLst.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FontList.cpp
  DEPS tess_classlib tess_controls tess_commctrl tess_win tess_gdi
  PKG fontconfig)
