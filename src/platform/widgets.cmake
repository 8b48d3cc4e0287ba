target_sources(orvane_gui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Clock.h ${CMAKE_CURRENT_LIST_DIR}/Clock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DatePicker.h ${CMAKE_CURRENT_LIST_DIR}/DatePicker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FlatButton.h ${CMAKE_CURRENT_LIST_DIR}/FlatButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FormLayout.h ${CMAKE_CURRENT_LIST_DIR}/FormLayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GridRowStore.h ${CMAKE_CURRENT_LIST_DIR}/GridRowStore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LineBreakLabel.h ${CMAKE_CURRENT_LIST_DIR}/LineBreakLabel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LynxGrid.h ${CMAKE_CURRENT_LIST_DIR}/LynxGrid.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LynxGridDelegate.h ${CMAKE_CURRENT_LIST_DIR}/LynxGridDelegate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LynxGridModel.h ${CMAKE_CURRENT_LIST_DIR}/LynxGridModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RoundedShape.h ${CMAKE_CURRENT_LIST_DIR}/RoundedShape.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Twips.h ${CMAKE_CURRENT_LIST_DIR}/Twips.cpp
)
