# The common controls: track bar, progress bar, up-down, tree view, tab
# control, status bar and tool tips. The item and geometry models build on
# the run-time library alone; the window classes need the window system.
set(TESS_COMMCTRL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/trackbar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/treemodel.cpp)
set(TESS_COMMCTRL_DEPS tess_rtl)
tess_library(tess_commctrl SOURCES ${TESS_COMMCTRL_SOURCES} DEPS ${TESS_COMMCTRL_DEPS})
