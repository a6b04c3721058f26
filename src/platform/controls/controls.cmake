# The standard controls, scroll bars, menus and dialogs: the system window
# classes "Button", "Static", "Edit", "ListBox", "ComboBox", "ComboLBox",
# "ScrollBar", "#32768", "#32770" and "MDIClient".
tess_library(tess_controls
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ctlcommon.cpp
    ${CMAKE_CURRENT_LIST_DIR}/button.cpp
    ${CMAKE_CURRENT_LIST_DIR}/static.cpp
    ${CMAKE_CURRENT_LIST_DIR}/edit_layout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/edit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/listbox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/combobox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scrollbar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/popupmenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mdi.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/msgbox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/filedlg.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cursors.cpp
  DEPS tess_win tess_gdi tess_rtl)
# The classes register themselves from a static initialiser; make every
# program that links the layer keep it.
target_link_options(tess_controls INTERFACE "LINKER:--undefined=tess_controls_anchor")
