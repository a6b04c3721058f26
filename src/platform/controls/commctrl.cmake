# The common controls: track bar, progress bar, up-down, tree view, tab
# control, status bar and tool tips, registered as system classes with the
# window system.
tess_library(tess_commctrl
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/commctrl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/commctrl_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/imagelist.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trackbar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trackbar_wnd.cpp
    ${CMAKE_CURRENT_LIST_DIR}/progress.cpp
    ${CMAKE_CURRENT_LIST_DIR}/updown.cpp
    ${CMAKE_CURRENT_LIST_DIR}/statusbar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tabctrl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tooltips.cpp
    ${CMAKE_CURRENT_LIST_DIR}/treemodel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/treeview.cpp
  DEPS tess_win tess_gdi tess_rtl)
# The registration of the classes sits in a static initialiser: keep it.
target_link_options(tess_commctrl INTERFACE "LINKER:--undefined=tess_commctrl_anchor")
# The common controls share the state table, paint scope and procedure frame
# of the standard controls; tree views get their scroll bars and label editor
# from them.
target_link_libraries(tess_commctrl PUBLIC tess_controls)
target_compile_definitions(tess_commctrl PRIVATE $<$<TARGET_EXISTS:tess_controls>:TESS_COMMCTRL_WITH_CONTROLS>)
