target_sources(orvane_gui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Clock.h ${CMAKE_CURRENT_LIST_DIR}/Clock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DatePicker.h ${CMAKE_CURRENT_LIST_DIR}/DatePicker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DatePresetBox.h ${CMAKE_CURRENT_LIST_DIR}/DatePresetBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DatePresets.h ${CMAKE_CURRENT_LIST_DIR}/DatePresets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FlatButton.h ${CMAKE_CURRENT_LIST_DIR}/FlatButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FormLayout.h ${CMAKE_CURRENT_LIST_DIR}/FormLayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GridRowStore.h ${CMAKE_CURRENT_LIST_DIR}/GridRowStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GridSearchIndex.h ${CMAKE_CURRENT_LIST_DIR}/GridSearchIndex.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LineBreakLabel.h ${CMAKE_CURRENT_LIST_DIR}/LineBreakLabel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LynxGrid.h ${CMAKE_CURRENT_LIST_DIR}/LynxGrid.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LynxGridActions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LynxGridExport.h ${CMAKE_CURRENT_LIST_DIR}/LynxGridExport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LynxGridFindBar.h ${CMAKE_CURRENT_LIST_DIR}/LynxGridFindBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LynxGridPrint.h ${CMAKE_CURRENT_LIST_DIR}/LynxGridPrint.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LynxGridDelegate.h ${CMAKE_CURRENT_LIST_DIR}/LynxGridDelegate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LynxGridModel.h ${CMAKE_CURRENT_LIST_DIR}/LynxGridModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RoundedShape.h ${CMAKE_CURRENT_LIST_DIR}/RoundedShape.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SaveDialogs.h ${CMAKE_CURRENT_LIST_DIR}/SaveDialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Twips.h ${CMAKE_CURRENT_LIST_DIR}/Twips.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WorkProgress.h ${CMAKE_CURRENT_LIST_DIR}/WorkProgress.cpp
)
