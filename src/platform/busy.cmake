# The busy pointer and progress window shown while the web client waits.
target_sources(orvane_gui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BusyIndicator.h ${CMAKE_CURRENT_LIST_DIR}/BusyIndicator.cpp
)
