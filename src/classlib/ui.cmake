# The visual half of the class library: controls, forms, the application
# object, actions and the standard control wrappers.
set(TESS_UI_DEPS tess_classlib tess_win tess_gdi)
foreach(dep tess_commctrl)
  if(TARGET ${dep})
    list(APPEND TESS_UI_DEPS ${dep})
  endif()
endforeach()
tess_library(tess_classlib_ui
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/Controls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ActnList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Forms.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExtCtrls.cpp
  DEPS ${TESS_UI_DEPS})
